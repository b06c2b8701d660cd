// IPPartAnimation.h - what a scene node knows of a part animation: a task it adds to the kernel
// when it is activated and stops when it is deactivated, with the loop flag it sets for its
// "idle" animation. The renderer's CPPartAnimation walks the track.
#pragma once
#include "core/IPTask.h"

class IPPartAnimation : public IPTask {
public:
    // A looping track starts over at its end instead of stopping; false after construction.
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLooping() const { return m_loop; }

private:
    bool m_loop = false;
};
