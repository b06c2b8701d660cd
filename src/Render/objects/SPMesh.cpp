/*
 * Releases the single reference held on each Direct3D buffer when the mesh is destroyed.
 */
#include "Render/objects/SPMesh.h"

SPMesh::~SPMesh()
{
    if (vertexBuffer)
        vertexBuffer->Release();
    if (indexBuffer)
        indexBuffer->Release();
}
