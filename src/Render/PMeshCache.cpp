/*
 * Builds each named static mesh once and caches it under its lower-cased name. A build keeps
 * copies of the vertex and index arrays, creates managed write-only Direct3D buffers, and fills
 * them by locking and copying. Later requests for that name get the cached mesh unchanged. On any
 * failure it logs and returns null without storing anything, so a later request tries again.
 */
#include "Render/PMeshCache.h"

#include "Render/IPDeviceResource.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "platform/d3d/PD3D9.h"

#include <cstring>

namespace {

// One more than the highest value a 16-bit index can hold.
constexpr int kMaxMeshVertices = 65536;

std::string LowerCase(std::string text) { return ToLowerString(text); }

} // namespace

SPMesh* CPMeshCache::CreateMesh(const std::string& name, const SPVertex* vertices, const uint16_t* indices,
                               int vertexCount, int indexCount)
{
    IDirect3DDevice9* device = IPDeviceResource::GetDevice();
    // Lowering the name first makes "Box" and "box" share one mesh.
    const std::string key = LowerCase(name);
    if (std::unique_ptr<SPMesh>* found = m_meshes.Find(key))
        return found->get();
    // 16-bit indices reach at most kMaxMeshVertices vertices; more would only overflow sizes.
    if (!device || !vertices || !indices || vertexCount <= 0 || indexCount <= 0 || vertexCount > kMaxMeshVertices) {
        GetLog().Printf(0, "Render: mesh \"%s\" refused: %d vertices, %d indices%s", name.c_str(), vertexCount,
                        indexCount, device ? "" : ", no device");
        return nullptr;
    }
    auto mesh = std::make_unique<SPMesh>();
    mesh->vertices.assign(vertices, vertices + vertexCount);
    mesh->indices.assign(indices, indices + indexCount);
    const UINT vertexBytes = UINT(vertexCount) * sizeof(SPVertex);
    const UINT indexBytes = UINT(indexCount) * sizeof(uint16_t);
    void* vertexData = nullptr;
    void* indexData = nullptr;
    HRESULT hr = device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kVertexFvf, D3DPOOL_MANAGED,
                                              &mesh->vertexBuffer, nullptr);
    // Each step runs only while hr still reports success, so the first failure skips the rest and
    // reaches the check below.
    if (SUCCEEDED(hr))
        hr = device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &mesh->indexBuffer, nullptr);
    if (SUCCEEDED(hr) && SUCCEEDED(hr = mesh->vertexBuffer->Lock(0, vertexBytes, &vertexData, 0))) {
        std::memcpy(vertexData, vertices, vertexBytes);
        mesh->vertexBuffer->Unlock();
    }
    if (SUCCEEDED(hr) && SUCCEEDED(hr = mesh->indexBuffer->Lock(0, indexBytes, &indexData, 0))) {
        std::memcpy(indexData, indices, indexBytes);
        mesh->indexBuffer->Unlock();
    }
    if (FAILED(hr)) {
        GetLog().Printf(0, "Render: the device refused the buffers of mesh \"%s\"", name.c_str());
        return nullptr;
    }
    mesh->vertexCount = vertexCount;
    // Indices form a triangle list: 36 indices give 12 triangles, and a remainder below 3 is
    // dropped.
    mesh->triangleCount = indexCount / 3;
    SPMesh* made = mesh.get();
    // The map takes ownership; the returned pointer stays valid until the cache is cleared.
    m_meshes.Set(key, std::move(mesh));
    return made;
}
