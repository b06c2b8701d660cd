// IPPartAnimation.h - what a scene node knows of a part animation: a task it adds to the kernel
// when it is activated and stops when it is deactivated, with the loop flag it sets for its
// "idle" animation. The renderer's CPPartAnimation walks the track.
#pragma once
#include "core/IPTask.h"
#include "core/PPtr.h"

class CPGameObject;

class IPPartAnimation : public IPTask {
public:
    // A new animation copying this one's track and flag, owned by owner (node copying); empty
    // when the animation cannot be copied.
    virtual CPPtr<IPPartAnimation> CloneFor(CPGameObject* owner) const { return CPPtr<IPPartAnimation>(); }

    // A looping track starts over at its end instead of stopping; false after construction.
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLooping() const { return m_loop; }

private:
    bool m_loop = false;
};
