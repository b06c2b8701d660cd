// FrameTestSupport.h - drawables and effects for the tests of batching, render blocks and the
// frame: a scripted drawable, mesh render objects, test effects and a call-log filter.
#pragma once
#include "Render/objects/PDrawable.h"
#include "Render/materials/PMaterial.h"
#include "Render/PRenderBlock.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/SPMesh.h"
#include "RenderTestSupport.h"

#include <string>
#include <vector>

// A drawable of a chosen draw mode and size. FillBuffers writes vertices whose x is the tag
// and y the vertex's number, and indices 0, 1, ... (wrapping at the vertex count) plus the base.
class CPFakeDrawable : public CPDrawable {
public:
    CPFakeDrawable(CPPtr<CPMaterial> material, int32_t mode, int32_t vertices, int32_t indices, float tag = 0.0f,
                   const SPMesh* mesh = nullptr)
        : material(std::move(material)), mode(mode), vertices(vertices), indices(indices), tag(tag), mesh(mesh)
    {
    }

    int32_t GetDrawMode() const override { return mode; }
    void    SetDrawMode(int32_t m) override { mode = m; }
    int32_t GetVertexCount() const override { return vertices; }
    int32_t GetIndexCount() const override { return indices; }
    void    FillBuffers(SPVertex* v, uint16_t* i, uint16_t base) override
    {
        ++fills;
        bases.push_back(base);
        for (int32_t k = 0; k < vertices; ++k)
            v[k] = SPVertex{tag, float(k), 0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0};
        for (int32_t k = 0; k < indices; ++k)
            i[k] = uint16_t((vertices > 0 ? k % vertices : k) + base + indexShift);
    }
    CPPtr<CPMaterial> GetMaterial() const override { return material; }
    const SPMesh* GetInstanceMesh() const override { return mesh; }
    const D3DXMATRIX& GetWorldMatrix() const override { return world; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPFakeDrawable"; }

    CPPtr<CPMaterial>     material;
    int32_t               mode;
    int32_t               vertices;
    int32_t               indices;
    float                 tag;
    const SPMesh*         mesh;
    D3DXMATRIX            world{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int                   indexShift = 0;        // added to every index (to write bad ones)
    int                   fills = 0;
    std::vector<uint16_t> bases;
};

// A vertex at (x, y, z) facing -z, of that diffuse colour, texture coordinates (u, v).
SPVertex MakeVertex(float x, float y, float z, D3DCOLOR colour = 0xFFFFFFFF, float u = 0.0f, float v = 0.0f);
// A render object holding one quad (4 vertices, 6 indices) from (x0, y0) to (x1, y1) at depth z,
// clockwise on a y-down screen, in one colour.
CPPtr<CPRenderObject> MakeQuad(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour,
                               CPGameObject* owner = nullptr);
// The same for a screen layer (195 and up, drawn in the interface's units), the corners given in
// pixels of the configured window.
CPPtr<CPRenderObject> MakeScreenQuad(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour);

// Effects written into the test's game folder: "one.fx" (one pass, unlit vertex colour),
// "two.fx" (two such passes).
void InstallTestEffects(const CPTempDir& game);

// The calls of the log that make a frame's outline (scene, transforms, lights, streams, draws,
// present); state changes of effects and fonts are left out.
std::vector<std::string> FrameOutline(const std::vector<std::string>& calls);
// "LightEnable(i, 0)" for every i from first to 29.
std::vector<std::string> LightsOff(int first);

// The renderer started on the recording device with the demo data and the test effects, and its
// render block. Tear-down puts back the globals the frame tests change.
class CPStartedRenderTest : public CPRenderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    CPPtr<CPMaterial> Material(int layer, const char* effect = "one.fx");

    CPPtr<CPRenderBlock> block;
};

