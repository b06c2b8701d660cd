/*
 * Builds each named mesh once and keeps it until the cache is cleared. Both CreateMesh overloads
 * lower-case the name and answer an existing entry first. Otherwise they check the arrays with
 * Acceptable and give a new SPMesh holding them to Store. Store creates managed, write-only vertex
 * and index buffers on the device, copies the arrays into them and only then files the mesh under
 * its key. A failed buffer step leaves the mesh unfiled, so the map holds only meshes whose
 * buffers were created and filled.
 */
#include "Render/objects/PMeshCache.h"

#include "Render/IPDeviceResource.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "platform/d3d/PD3D9.h"

#include <climits>
#include <cstring>

namespace {

constexpr int kMaxMeshVertices = 65536;

std::string LowerCase(std::string text) { return ToLowerString(text); }

// 16-bit indices reach at most kMaxMeshVertices vertices; more would only overflow sizes.
bool Acceptable(const std::string& name, IDirect3DDevice9* device, bool arrays, long long vertexCount,
                long long indexCount)
{
    // Both counts must be positive: a record with vertices but 0 indices is refused. A count of
    // 70000 vertices is refused because it is above the 65536 limit.
    if (device && arrays && vertexCount > 0 && indexCount > 0 && vertexCount <= kMaxMeshVertices &&
        indexCount <= INT_MAX)
        return true;
    // The ", no device" tail appears only when the device is missing; the other refusals show only
    // the counts.
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: mesh \"%s\" refused: %lld vertices, %lld indices%s", name.c_str(), vertexCount,
                    indexCount, device ? "" : ", no device");
    return false;
}

} // namespace

SPMesh* CPMeshCache::CreateMesh(const std::string& name, const SPVertex* vertices, const uint16_t* indices,
                               int vertexCount, int indexCount)
{
    IDirect3DDevice9* device = IPDeviceResource::GetDevice();
    const std::string key = LowerCase(name);
    // The lookup comes before Acceptable, so a known name is answered even without a device, and
    // the arrays of this call are then ignored.
    if (std::unique_ptr<SPMesh>* found = m_meshes.Find(key))
        return found->get();
    if (!Acceptable(name, device, vertices && indices, vertexCount, indexCount))
        return nullptr;
    auto mesh = std::make_unique<SPMesh>();
    mesh->vertices.assign(vertices, vertices + vertexCount);
    mesh->indices.assign(indices, indices + indexCount);
    return Store(key, name, mesh);
}

SPMesh* CPMeshCache::CreateMesh(const std::string& name, std::vector<SPVertex>&& vertices,
                               std::vector<uint16_t>&& indices)
{
    const std::string key = LowerCase(name);
    if (std::unique_ptr<SPMesh>* found = m_meshes.Find(key))
        return found->get();
    // The sizes are widened to long long before the check, so a size above INT_MAX is refused
    // before Store narrows it to int.
    if (!Acceptable(name, IPDeviceResource::GetDevice(), true, (long long)vertices.size(), (long long)indices.size()))
        return nullptr;
    auto mesh = std::make_unique<SPMesh>();
    mesh->vertices = std::move(vertices);
    mesh->indices = std::move(indices);
    if (SPMesh* made = Store(key, name, mesh))
        return made;
    // Store leaves the mesh with this function on failure, so moving the vectors back returns the
    // caller's arrays to it.
    vertices = std::move(mesh->vertices);        // refused: the caller keeps its arrays
    indices = std::move(mesh->indices);
    return nullptr;
}

SPMesh* CPMeshCache::Store(const std::string& key, const std::string& name, std::unique_ptr<SPMesh>& mesh)
{
    IDirect3DDevice9* device = IPDeviceResource::GetDevice();
    const int vertexCount = int(mesh->vertices.size());
    const int indexCount = int(mesh->indices.size());
    const UINT vertexBytes = UINT(vertexCount) * sizeof(SPVertex);
    // Acceptable holds the index count to at most INT_MAX, so the byte count, at most 4294967294,
    // still fits in 32 bits.
    const UINT indexBytes = UINT(indexCount) * sizeof(uint16_t);
    void* vertexData = nullptr;
    void* indexData = nullptr;
    // Each buffer is locked whole and written whole at once.
    HRESULT hr = device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kVertexFvf, D3DPOOL_MANAGED,
                                              &mesh->vertexBuffer, nullptr);
    if (SUCCEEDED(hr))
        hr = device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &mesh->indexBuffer, nullptr);
    // Each step runs only while hr reports success. A failed Lock stores its result in hr, so the
    // FAILED check below sees it.
    if (SUCCEEDED(hr) && SUCCEEDED(hr = mesh->vertexBuffer->Lock(0, vertexBytes, &vertexData, 0))) {
        std::memcpy(vertexData, mesh->vertices.data(), vertexBytes);
        mesh->vertexBuffer->Unlock();
    }
    if (SUCCEEDED(hr) && SUCCEEDED(hr = mesh->indexBuffer->Lock(0, indexBytes, &indexData, 0))) {
        std::memcpy(indexData, mesh->indices.data(), indexBytes);
        mesh->indexBuffer->Unlock();
    }
    if (FAILED(hr)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: the device refused the buffers of mesh \"%s\"", name.c_str());
        return nullptr;
    }
    mesh->vertexCount = vertexCount;
    // The indices form a triangle list of three per triangle: 36 indices give 12 triangles, and
    // with 37 the last index is dropped from the count.
    mesh->triangleCount = indexCount / 3;
    SPMesh* made = mesh.get();
    // After the move the caller's pointer is empty and the map owns the mesh; made was taken
    // first, so it stays valid.
    m_meshes.Set(key, std::move(mesh));
    return made;
}
