// PBenchScene.h - the renderer started in a temporary game folder on one of the device's
// back-ends, with scene nodes handed to its render block every frame: the shared fixture of the
// rendering benchmarks, built from the engine assembly.
#pragma once
#include "Render/materials/PMaterial.h"
#include "Render/PRender.h"
#include "platform/d3d/PD3D9.h"
#include "platform/d3d/PD3DBackend.h"
#include "scene/PGameObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPEngine;
class CPGLDevice;
class CPTempDir;
class IPAppWindow;

class CPBenchScene {
public:
    // The renderer on that back-end (OpenGL draws into an off-screen window of 640 x 480), with
    // the effect files written into Data/Effects first.
    // services: more of the engine assembly's services beside the kernel, the materials and the
    // renderer (EPService bits).
    CPBenchScene(EPD3DBackend backend, const std::vector<std::pair<std::string, std::string>>& effects,
                 unsigned services = 0);
    ~CPBenchScene();

    bool IsReady() const { return m_ready; }    // false: no device (no GL here)
    // Writes a file into the scene's game folder (path relative to it, "Data/...").
    void WriteGameFile(const std::string& path, const std::string& content) const;
    CPPtr<CPMaterial> Material(int layer, const std::string& effect);
    CPRender& Render() const { return *m_render; }
    CPEngine& Engine() const { return *m_engine; }
    CPGLDevice* GL() const;                      // null unless on the OpenGL back-end

    // Shown every frame from now on.
    void AddNode(CPPtr<CPGameObject> node) { m_nodes.push_back(std::move(node)); }
    void AddLight(const D3DLIGHT9& light) { m_lights.push_back(light); }
    // One pass: the lights and nodes handed over, then the renderer's step.
    void Frame();
    // On OpenGL, when KORSAVIA_BENCH_FRAMES names a folder: the back buffer written there as
    // <name>.ppm (binary PPM), to look at what a benchmark drew.
    void SaveFrame(const std::string& name) const;

    // A node showing a quad of 4 vertices and 6 indices in that material at (x, y, 0).
    static CPPtr<CPGameObject> MakeQuadNode(float x, float y, float size, const CPPtr<CPMaterial>& material);

private:
    std::unique_ptr<CPTempDir>   m_folder;
    std::unique_ptr<IPAppWindow> m_window;
    std::unique_ptr<CPEngine>    m_engine;
    CPPtr<CPRender>              m_render;
    bool                         m_ready = false;
    std::vector<CPPtr<CPGameObject>> m_nodes;
    std::vector<D3DLIGHT9>           m_lights;
};
