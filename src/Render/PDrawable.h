// PDrawable.h - base of everything a scene node shows and the render block batches: meshes,
// animated objects, sprites and particle render objects.
//
// (The shape the scene node needs: a memory-managed object the node holds in its drawable slot.
// The render queue's operations on drawables come with the renderer.)
#pragma once
#include "core/IPMMObject.h"

class CPDrawable : public IPMMObject {};
