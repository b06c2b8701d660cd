// PMeshCache.h - the static meshes by name: made once from the first request's arrays, shared by
// every render object that asks for the same name, kept until the cache goes.
//
// The renderer owns the one cache; constructing it makes it the one GetInstance answers. Meshes
// live in the managed pool, so a device reset does not touch them.
#pragma once
#include "Render/objects/SPMesh.h"
#include "Render/SPVertex.h"
#include "core/PHashMap.h"
#include "core/PSingleton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPMeshCache : public CPSingleton<CPMeshCache> {
public:
    CPMeshCache() : m_meshes(100) {}

    // The static mesh of that name (letter case ignored), built on the first request from the
    // arrays (which later requests ignore) on the device of IPDeviceResource. Owned by the
    // cache. Null (logged, not kept) when the arrays are empty or missing, there is no device
    // or the device refuses a buffer.
    SPMesh* CreateMesh(const std::string& name, const SPVertex* vertices, const uint16_t* indices,
                       int vertexCount, int indexCount);
    // The same from arrays the caller gives up: a new mesh keeps them as its copy instead of
    // copying them (they are left as they were when the name is known or the mesh refused).
    SPMesh* CreateMesh(const std::string& name, std::vector<SPVertex>&& vertices, std::vector<uint16_t>&& indices);
    void Clear() { m_meshes.Clear(); }           // every mesh goes

private:
    // Fills the buffers of a mesh whose vertices and indices are set and keeps it (mesh is then
    // empty); null (logged, mesh left with the caller) when the device refuses them.
    SPMesh* Store(const std::string& key, const std::string& name, std::unique_ptr<SPMesh>& mesh);
    CPHashMap<std::unique_ptr<SPMesh>> m_meshes; // by lower-case name
};
