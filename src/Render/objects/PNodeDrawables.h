// PNodeDrawables.h - a scene node's drawable as the renderer class its kind names.
//
// Each answers null when the node holds another kind of drawable, or nothing of that class.
#pragma once
#include "Render/animation/PAnimatedObject.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/PSprite.h"
#include "scene/PGameObject.h"

template <class T>
T* DrawableOfKind(const CPGameObject& node, int kind)
{
    return node.GetDrawableKind() == kind ? dynamic_cast<T*>(node.GetDrawable().Get()) : nullptr;
}

inline CPRenderObject* GetRenderObject(const CPGameObject& node) { return DrawableOfKind<CPRenderObject>(node, kDrawableMesh); }
inline CPAnimatedObject* GetAnimatedObject(const CPGameObject& node) { return DrawableOfKind<CPAnimatedObject>(node, kDrawableAnimated); }
inline CPSprite* GetSprite(const CPGameObject& node) { return DrawableOfKind<CPSprite>(node, kDrawableSprite); }
