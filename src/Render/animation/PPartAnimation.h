// PPartAnimation.h - a task that walks the keyframe track of one part of an object: each key a
// pose of the part (its local matrix in its parent's frame) and the seconds to the next key.
//
// Every frame it advances by the global frame delta over the keys' durations and places its
// target node in the pose between the current key and the next (element by element over the
// matrices), so the node moves and its matrices are rebuilt. The track ends when the key index
// reaches the second-to-last key (the last key only closes the track): the target is told
// (CPGameObject::OnAnimationEnd, "animation_end" to its receiver) and the task stops itself,
// or, when it loops, starts over at key 0 and tells the target at every restart.
//
// Bounded: a frame restarts a looping track at most once (the rest of a long frame delta is
// taken modulo the track's length, or dropped when the durations add up to zero), tracks of
// fewer than three keys end after their first interval, and an empty track stops at once.
//
// Made per part by CPRenderObjectLoader::LoadAnimation; the node that holds it (AddAnimation)
// adds it to the kernel when it is activated, if it is the node's "idle" animation.
//
// The keys are shared, never copied: every track made from one part of a file (the nodes of one
// name, the copies of a model a level places) plays the same keys, so a track costs the same
// whatever its keys.
#pragma once
#include "platform/math/PD3DXMatrix.h"
#include "scene/IPPartAnimation.h"

#include <memory>
#include <string>
#include <vector>

class CPGameObject;

// The keys of a part's track and the seconds from each to the next (as many); not changed once
// made.
struct SPPartKeys {
    std::vector<D3DXMATRIX> keys;
    std::vector<float>      durations;
};

class CPPartAnimation : public IPPartAnimation {
public:
    CPPartAnimation() = default;                 // no keys, no target, not looping

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPPartAnimation"; }
    int GetTaskType() const override { return kTaskTypeLevel; }

    // A track that has ended (a node activated again) starts over at key 0.
    bool Start() override;
    // One frame: elapsed += the global frame delta, then the keys it passes, then the pose. A
    // track that has ended stops without another end.
    void Execute() override;

    // Copies the keys and their durations (one each; the shorter list sets the count) and
    // starts at key 0.
    void SetTracks(const std::vector<D3DXMATRIX>& keys, const std::vector<float>& durations);
    // Plays keys (not null; as many durations as keys), shared with whoever else holds them,
    // from key 0.
    void SetKeys(std::shared_ptr<const SPPartKeys> keys);
    // The keys (shared) and the loop flag of source.
    void CopyFrom(CPPtr<CPPartAnimation> source);
    // Node copying: a new track copying this one (CopyFrom) that moves target.
    CPPtr<IPPartAnimation> CloneFor(CPGameObject* target) const override;
    // The node the track moves; not counted (the node holds the animation). Null: nothing moves.
    void SetTarget(CPGameObject* target) { m_target = target; }
    CPGameObject* GetTarget() const { return m_target; }

    // The pose of the current interval: keys[key] + (keys[key + 1] - keys[key]) x
    // (elapsed / durations[key]), the fraction held to 0..1 (1 for a zero duration), the
    // indices held to the keys. The identity for an empty track.
    D3DXMATRIX GetPose() const;
    // Places the node in a pose: position = its fourth row, orientation = the rotation of its
    // upper 3 x 3 part (normalised).
    static void ApplyPose(CPGameObject& node, const D3DXMATRIX& pose);

    const std::vector<D3DXMATRIX>& GetKeys() const { return m_keys->keys; }
    const std::vector<float>&      GetDurations() const { return m_keys->durations; }
    int   GetKey() const { return m_key; }
    float GetElapsed() const { return m_elapsed; }

private:
    // The key index at which the track ends: the second-to-last, at least 1.
    int EndKey() const;
    // Passes the keys elapsed has gone beyond; false when the track stopped.
    bool PassKeys();

    std::shared_ptr<const SPPartKeys> m_keys = std::make_shared<const SPPartKeys>();
    CPGameObject*           m_target = nullptr;
    float                   m_elapsed = 0.0f;    // seconds into the current interval
    int                     m_key = 0;           // the current interval
};
