// PMeshCache.h - the static meshes by name: made once from the first request's arrays, shared by
// every render object that asks for the same name, kept until the cache goes.
//
// The renderer owns the one cache; constructing it makes it the one GetInstance answers. Meshes
// live in the managed pool, so a device reset does not touch them.
#pragma once
#include "Render/SPMesh.h"
#include "Render/SPVertex.h"
#include "core/PHashMap.h"
#include "core/PSingleton.h"

#include <cstdint>
#include <memory>
#include <string>

class CPMeshCache : public CPSingleton<CPMeshCache> {
public:
    CPMeshCache() : m_meshes(100) {}

    // The static mesh of that name (letter case ignored), built on the first request from the
    // arrays (which later requests ignore) on the device of IPDeviceResource. Owned by the
    // cache. Null (logged, not kept) when the arrays are empty or missing, there is no device
    // or the device refuses a buffer.
    SPMesh* CreateMesh(const std::string& name, const SPVertex* vertices, const uint16_t* indices,
                       int vertexCount, int indexCount);
    void Clear() { m_meshes.Clear(); }           // every mesh goes

private:
    CPHashMap<std::unique_ptr<SPMesh>> m_meshes; // by lower-case name
};
