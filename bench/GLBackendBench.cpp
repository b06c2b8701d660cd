// The OpenGL back-end (Mesa off-screen; run with SDL_VIDEODRIVER=offscreen, the default here)
// with its state cache and lazy uploads on (argument 1) and off (argument 0), through the whole
// renderer. Each benchmark times whole frames (GL finished) and reports:
//   gl_calls_per_draw           every GL call of a frame over its draws;
//   gl_calls_per_instance_draw  the calls from one instance draw to the next when only the world
//                               matrix changes (the median gap in one logged frame);
//   uploaded_bytes_per_frame, written_bytes_per_frame: buffer and texture bytes sent to GL, and
//                               the bytes the batching buffer's drawables wrote.
#include "PBenchScene.h"

#include "Render/objects/PRenderObject.h"
#include "platform/d3d/PGLDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kLit = "technique lit { pass p0 { Lighting = true; ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; } }\n";
const char* const kFlat = "technique flat { pass p0 { Lighting = false; ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; } }\n";
constexpr int kQuadBytes = 4 * int(sizeof(SPVertex)) + 6 * 2; // what one quad writes into the batch

// A cube of side `size` about the origin: 24 vertices with face normals, 36 indices.
void Cube(float size, std::vector<SPVertex>& vertices, std::vector<uint16_t>& indices)
{
    const float h = size * 0.5f;
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : normals) {
        // Two axes across the face.
        const float u[3] = {n[1] != 0 || n[2] != 0 ? 1.0f : 0.0f, n[0] != 0 ? 1.0f : 0.0f, 0.0f};
        const float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        const uint16_t base = uint16_t(vertices.size());
        for (const auto& c : {std::pair<float, float>(-1, -1), {1, -1}, {1, 1}, {-1, 1}}) {
            SPVertex vertex{};
            vertex.x = h * (n[0] + c.first * u[0] + c.second * v[0]);
            vertex.y = h * (n[1] + c.first * u[1] + c.second * v[1]);
            vertex.z = h * (n[2] + c.first * u[2] + c.second * v[2]);
            vertex.nx = n[0];
            vertex.ny = n[1];
            vertex.nz = n[2];
            vertex.diffuse = 0xFFC08040;
            vertices.push_back(vertex);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})   // clockwise seen from outside: back faces are culled
            indices.push_back(uint16_t(base + i));
    }
}

// Times frames; fills the counters from the GL statistics of those frames.
void RunFrames(benchmark::State& state, CPBenchScene& scene, int64_t writtenBytesPerFrame, const char* name)
{
    CPGLDevice& gl = *scene.GL();
    scene.Frame();                               // the first frame only collects
    scene.Frame();
    gl.Finish();
    gl.ResetStats();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.Frame();
        gl.Finish();
        ++frames;
    }
    const SPGLStats stats = gl.GetStats();
    state.counters["gl_calls_per_draw"] = stats.draws ? double(stats.calls) / double(stats.draws) : 0.0;
    state.counters["draws_per_frame"] = double(stats.draws) / double(frames);
    state.counters["gl_calls_per_frame"] = double(stats.calls) / double(frames);
    state.counters["uploaded_bytes_per_frame"] = double(stats.uploadedBytes) / double(frames);
    state.counters["written_bytes_per_frame"] = double(writtenBytesPerFrame);

    std::vector<std::string> calls;              // one frame logged: the gaps between draws
    gl.SetGLCallLog(&calls);
    scene.Frame();
    gl.SetGLCallLog(nullptr);
    scene.SaveFrame(std::string(name) + (state.range(0) ? "_cache" : "_nocache"));
    std::vector<size_t> gaps;
    size_t last = 0;
    bool seen = false;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("glDraw", 0) != 0)
            continue;
        if (seen)
            gaps.push_back(i - last);
        last = i;
        seen = true;
    }
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        state.counters["gl_calls_per_instance_draw"] = double(gaps[gaps.size() / 2]);
    }
}

bool Prepare(benchmark::State& state, CPBenchScene& scene)
{
    if (!scene.IsReady() || !scene.GL()) {
        state.SkipWithError("no OpenGL 3.3 device here");
        return false;
    }
    scene.GL()->SetCaching(state.range(0) != 0);
    return true;
}

// 1,000 lit instances of one small static mesh (a cube), four lights.
void BM_GLLitInstances(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::OpenGL, {{"lit.fx", kLit}});
    if (!Prepare(state, scene))
        return;
    CPPtr<CPMaterial> material = scene.Material(10, "lit.fx");
    std::vector<SPVertex> vertices;
    std::vector<uint16_t> indices;
    Cube(0.3f, vertices, indices);
    for (int i = 0; i < 1000; ++i) {
        CPPtr<CPGameObject> node(new CPGameObject("cube"));
        CPPtr<CPRenderObject> cube(new CPRenderObject(node.Get()));
        cube->SetGeometry(vertices, indices);
        cube->SetMaterial(material);
        cube->MakeStatic("bench_cube");
        node->SetDrawable(kDrawableMesh, cube);
        node->SetPosition(Vec3((float(i % 40) - 19.5f) * 0.4f, (float(i / 40) - 12.0f) * 0.4f, 0.0f));
        node->UpdateMatrices();
        scene.AddNode(node);
    }
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
    light.Direction = {0.3f, 0.4f, 1.0f};
    scene.AddLight(light);
    for (int i = 0; i < 3; ++i) {
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {i == 0 ? 0.8f : 0.1f, i == 1 ? 0.8f : 0.1f, i == 2 ? 0.8f : 0.1f, 1.0f};
        light.Position = {float(i - 1) * 5.0f, 0.0f, -3.0f};
        light.Range = 20.0f;
        light.Attenuation0 = 0.5f;
        light.Attenuation1 = 0.1f;
        scene.AddLight(light);
    }
    RunFrames(state, scene, 0, "lit_instances");
}
BENCHMARK(BM_GLLitInstances)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 quads batched into the shared buffers, over 20 materials on 20 layers.
void BM_GLBatchedQuads(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::OpenGL, {{"flat.fx", kFlat}});
    if (!Prepare(state, scene))
        return;
    std::vector<CPPtr<CPMaterial>> materials;
    for (int i = 0; i < 20; ++i)
        materials.push_back(scene.Material(20 + i, "flat.fx"));
    for (int i = 0; i < 2000; ++i)
        scene.AddNode(CPBenchScene::MakeQuadNode(float(i % 50) * 0.3f - 7.5f, float(i / 50) * 0.3f - 6.0f, 0.25f,
                                                 materials[size_t(i % 20)]));
    RunFrames(state, scene, 2000 * kQuadBytes, "batched_quads");
}
BENCHMARK(BM_GLBatchedQuads)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame with nothing in it: the batching buffers are still locked and unlocked.
void BM_GLEmptyScene(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::OpenGL, {});
    if (!Prepare(state, scene))
        return;
    RunFrames(state, scene, 0, "empty");
}
BENCHMARK(BM_GLEmptyScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// As many quads as one pair of batching buffers takes (65,532 vertices), in one material.
void BM_GLFullBatchingBuffer(benchmark::State& state)
{
    CPBenchScene scene(EPD3DBackend::OpenGL, {{"flat.fx", kFlat}});
    if (!Prepare(state, scene))
        return;
    CPPtr<CPMaterial> material = scene.Material(20, "flat.fx");
    constexpr int kQuads = 65532 / 4;
    for (int i = 0; i < kQuads; ++i)
        scene.AddNode(CPBenchScene::MakeQuadNode(float(i % 128) * 0.1f - 6.4f, float(i / 128) * 0.07f - 4.5f, 0.05f,
                                                 material));
    RunFrames(state, scene, int64_t(kQuads) * kQuadBytes, "full_batch");
}
BENCHMARK(BM_GLFullBatchingBuffer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
