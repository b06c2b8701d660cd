// PAnimationLibrary.h - the vertex animations by name, so that every node built from the same
// description shares one CPAnimation.
//
// One library for the whole run, made by the shell at start-up. Names are compared byte for
// byte. The table holds plain pointers: the animated drawables hold the animations, an
// animation enters the table when it is made and leaves it in its destructor, so a name asked
// for after its last holder went is read anew.
#pragma once
#include "Render/animation/PAnimation.h"
#include "Render/objects/PNameCache.h"
#include "core/PFile.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <string>

class CPAnimationLibrary : public CPSingleton<CPAnimationLibrary> {
public:
    CPAnimationLibrary() = default;
    virtual ~CPAnimationLibrary() = default;     // the animations stay with their holders

    // The animation of that name, made when the table has none, with the block at the file's
    // read position read into it in either case (a shared animation is read again: its frames
    // are replaced and their meshes looked up again by name); the read position moves past the
    // block. Null when the block is damaged (what names the damage); an animation already in
    // the table then stays as it was. Without a library the animation is made unshared.
    static CPPtr<CPAnimation> GetAnimation(const std::string& name, CPFile& file, float scale, D3DCOLOR colour,
                                           const char** what = nullptr);

    CPAnimation* Find(const std::string& name) const { return m_animations.Find(name); }
    size_t GetCount() const { return m_animations.GetCount(); }

private:
    friend class CPAnimation;                    // enters and leaves the table itself
    CPNameCache<CPAnimation> m_animations;
};
