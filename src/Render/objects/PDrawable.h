// PDrawable.h - base of everything a scene node shows and the render block batches: meshes,
// animated objects, sprites and particle render objects.
//
// The render block files a drawable by its material (GetMaterial) every frame it is shown. The
// draw mode then decides how its geometry reaches the screen:
//   0  batched: it announces GetVertexCount vertices and GetIndexCount indices, and the batching
//      buffer has FillBuffers write exactly those into the frame's shared buffers;
//   1  a static mesh of its own, drawn per instance with its world matrix;
//   2  an animated mesh drawn per instance: the static mesh of its current animation frame.
// A drawable whose draw mode is not 0 adds nothing to a batch.
#pragma once
#include "Render/SPVertex.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"
#include "scene/IPNodeDrawable.h"

#include <cstdint>

class CPMaterial;
struct SPMesh;

class CPDrawable : public IPMMObject, public IPNodeDrawable {
public:
    enum : int32_t {
        kDrawBatched = 0,                        // written into the shared buffers every frame
        kDrawStatic = 1,                         // a static mesh drawn per instance
        kDrawAnimated = 2,                       // an animation frame's mesh drawn per instance
    };

    // Draw modes other than 1 and 2 count as 0: the geometry goes into the batch.
    static bool IsBatched(int32_t mode) { return mode != kDrawStatic && mode != kDrawAnimated; }

    virtual int32_t GetDrawMode() const = 0;
    virtual void    SetDrawMode(int32_t mode) = 0;
    // What a batch receives from this drawable (draw mode 0); never negative.
    virtual int32_t GetVertexCount() const = 0;
    virtual int32_t GetIndexCount() const = 0;
    // Writes GetVertexCount vertices to vertices and GetIndexCount indices to indices, each index
    // already offset by baseVertex (the sum wraps at 65536). In draw mode 2 an animated drawable
    // advances its animation here and writes nothing; the pointers may then be null.
    virtual void FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex) = 0;
    // The material (a new reference); empty when there is none, and such a drawable is not drawn.
    virtual CPPtr<CPMaterial> GetMaterial() const = 0;

    // Draw modes 1 and 2: the static mesh drawn for one instance (owned by the renderer's mesh
    // table); null when there is none, and nothing is drawn. An animated drawable answers the
    // mesh of the frame it shows. The default answers null.
    virtual const SPMesh* GetInstanceMesh() const { return nullptr; }
    // The matrix an instance is drawn with; the identity by default.
    virtual const D3DXMATRIX& GetWorldMatrix() const;

    // For batched drawables: d's position becomes s's placed by w (translation included), its
    // normal s's turned by the upper 3 x 3 part of w (not renormalised); colours and texture
    // coordinates of d are not touched.
    static void PlaceVertex(SPVertex& d, const SPVertex& s, const D3DXMATRIX& w);
};
