// PLight.h - the light a node of kind 2 carries: a Direct3D light record placed at the node.
//
// (The shape the render block needs: the record it copies into the frame's lights for every
// visible light node. The light itself comes with the renderer's sprites and lights.)
#pragma once
#include "core/IPMMObject.h"
#include "platform/d3d/PD3D9Types.h"

class CPLight : public IPMMObject {
public:
    // The record, its position set to the owner node's world position; never null.
    virtual const D3DLIGHT9* GetLight() = 0;
};
