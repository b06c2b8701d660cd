// PPartAnimation.h - a task that walks the keyframe track of one part of an object and tells
// the part's node when the track ends.
//
// (The shape the scene node needs: a task it adds to the kernel when it is activated and stops
// when it is deactivated, with the loop flag it sets for its "idle" animation. The track itself
// comes with the renderer's animations.)
#pragma once
#include "core/IPTask.h"

class CPPartAnimation : public IPTask {
public:
    // A looping track starts over at its end instead of stopping; false after construction.
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLooping() const { return m_loop; }

private:
    bool m_loop = false;
};
