// PAnimatedObject.h - the drawable of a node of kind 1: a vertex animation chosen by name from
// the object's own table, played from a start time, reporting at chosen frames and stopping
// after a number of passes.
//
// Playing (Advance, run by FillBuffers every frame the object is drawn, and by the renderer's
// frame step for objects that wait for an event, drawn or not):
//   - the play time is (global total time - start time) x speed; it falls into a pass and a
//     frame of the animation (CPAnimation::Locate);
//   - each new pass resets both reports and counts as one cycle (several when one step spans
//     several passes; a one-frame animation passes too). When the cycle limit is above 0 and
//     reached, the animation stops: the second-to-last frame stays on screen (the only one of
//     a one-frame animation), the current name is emptied, "animation_stopped" goes to the
//     receiver script and the owner node's AI entity hears NotifyAIAnimationEnd;
//   - otherwise the frame becomes current;
//   - either way each report frame that is set, has not fired in this pass and is reached by
//     the frame the time gives fires once (after the end, in a step that stops): report 1
//     sends "animation_report" to the receiver and NotifyAIReport (the scale) to the owner;
//     report 2 only NotifyAIReport2 (the scale).
// The commands carry the receiver's own handle (ObjectToText). Everything is decided before the
// first script command or AI call, so a new animation started from one of them (an enemy
// chaining its attacks) is kept; when the end starts another animation, the stopped one's
// reports of that step are dropped, and the new one reports from its own steps.
//
// Drawing: draw mode 2 (the usual one) draws the current frame's static mesh with the owner's
// world matrix. Draw mode 0 (objects with texture effects) writes the current frame's geometry
// transformed by the world matrix (the frames are scaled when they are read, so the scale is
// not applied twice), applies the effects in place, and turns every triangle round when the
// world matrix mirrors; it announces exactly the frame it will write.
//
// Ownership: the owner node holds the drawable and the drawable only points back. It holds its
// animations, material and receiver, and owns its texture effects.
#pragma once
#include "Render/animation/PAnimation.h"
#include "Render/objects/PDrawable.h"
#include "Render/materials/PMaterial.h"
#include "Render/textures/PTextureEffect.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"
#include "scene/PAnimationRequest.h"
#include "script/PLuaScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPGameObject;

class CPAnimatedObject : public CPDrawable {
public:
    // No animations, no material, draw mode 0, speed 1; owner (may be null) not counted.
    explicit CPAnimatedObject(CPGameObject* owner = nullptr, float scale = 1.0f);
    ~CPAnimatedObject() override;                // leaves the waiting list; deletes the effects

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPAnimatedObject"; }

    // --- CPDrawable ---
    int32_t GetDrawMode() const override { return m_drawMode; }
    void    SetDrawMode(int32_t mode) override { m_drawMode = mode; }
    // Draw mode 0: the counts of the frame FillBuffers writes at the present time; 0 otherwise.
    int32_t GetVertexCount() const override;
    int32_t GetIndexCount() const override;
    // Advances the animation (Advance); in draw mode 0 then writes the current frame.
    void FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex) override;
    CPPtr<CPMaterial> GetMaterial() const override { return m_material; }
    // The current frame's mesh; before the first step, the mesh of the frame at the time since
    // the start (without the speed). Null when there is none.
    const SPMesh* GetInstanceMesh() const override;
    // The owner's world matrix; without an owner the one handed over last.
    const D3DXMATRIX& GetWorldMatrix() const override;

    // --- IPNodeDrawable ---
    void SetWorldMatrix(const D3DXMATRIX& world) override { m_world = world; }
    void ApplyFireMaterial(CPPtr<IPMaterial> material) override { SetSource(CPMaterial::From(material)); }
    // Name of the animation playing; empty once it stopped.
    const std::string& GetCurrentAnimationName() const override { return m_currentName; }
    // When the request's name is in the table: that animation becomes current and starts at the
    // global total time plus the request's offset, with no cycles counted, neither report fired
    // (a new animation may report again, restarted or not), the request's cycle limit, report
    // frames, speed and receiver, no frame shown yet, not stopped, and every texture effect
    // reset. An unknown name changes nothing. Whether the current animation may be restarted
    // is the node's decision.
    void StartAnimation(const SPAnimationRequest& request, bool restart) override;
    void SetOwnerNode(CPGameObject* owner) override { m_owner = owner; }

    // --- What the loaders and the node copy call ---
    // Files the animation under name (replacing an entry of that name); when none is current,
    // it becomes current (from the start time it has) and the object no longer counts as
    // stopped.
    void AddAnimation(const std::string& name, CPPtr<CPAnimation> animation);
    // Replaces the material (null allowed); the old one is released.
    virtual void SetSource(CPPtr<CPMaterial> material) { m_material = material; }
    // Appends a texture effect (owned from now on) and marks the object as having effects.
    void AddTextureEffect(std::unique_ptr<CPTextureEffect> effect);
    // Makes this object a copy of source: its animations (added to this table), play state,
    // material, draw mode, scale, and clones of its effects. The owner stays this object's.
    virtual void CopyFrom(CPPtr<CPAnimatedObject> source);
    // Node copying: a new animated object for owner copying this one (CopyFrom).
    CPPtr<IPMMObject> CloneFor(CPGameObject* owner) const override;
    void  SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    CPGameObject* GetOwnerNode() const { return m_owner; }

    // One play step at the global total time now (see above). Several steps at one time
    // change nothing after the first.
    void Advance(double now);
    // Advances every object that waits for an event (a cycle limit or a report frame) at the
    // global total time; the renderer's frame step calls it, so animations end and report
    // also while they are not drawn.
    static void AdvanceWaiting();
    static size_t GetWaitingCount();

    // --- State, for the renderer and the tests ---
    CPAnimation* GetCurrentAnimation() const { return m_animation.Get(); }
    CPAnimation* FindAnimation(const std::string& name) const;
    int     GetCurrentFrameIndex() const { return m_frame; }   // -1: none shown yet
    bool    IsStopped() const { return m_stopped; }
    int32_t GetCycles() const { return m_cycles; }
    double  GetStartTime() const { return m_startTime; }
    bool    HasEffects() const { return m_hasEffects; }
    size_t  GetEffectCount() const { return m_effects.size(); }

private:
    struct SPStep {
        int     frame = -1;                      // the frame to show
        int     timeFrame = -1;                  // the frame the time gives: the reports' test
        int64_t pass = 0;                        // the pass the time falls into
        int32_t cycles = 0;                      // cycles counted after the step
        bool    stops = false;                   // the step reaches the cycle limit
    };
    // What a step at now would do; changes nothing.
    SPStep Evaluate(double now) const;
    // The frame FillBuffers writes at the present time; null when none.
    const SPAnimFrame* FrameToWrite() const;
    void SetWaiting(bool waiting);
    void Stop();                                 // the cycle limit was reached

    CPGameObject*                                 m_owner;
    CPPtr<CPMaterial>                             m_material;
    CPHashMap<CPPtr<CPAnimation>>                 m_animations;
    CPPtr<CPAnimation>                            m_animation;         // the current one
    double                                        m_startTime = 0.0;   // global time of the start
    int32_t                                       m_cycleLimit = 0;    // 0 or less: never stops
    int32_t                                       m_cycles = 0;
    int64_t                                       m_pass = 0;          // pass of the last step
    int32_t                                       m_fired1 = -1;       // frame report 1 fired at; -1: not yet
    int32_t                                       m_fired2 = -1;
    int32_t                                       m_report1 = -1;      // frame to report at; -1: none
    int32_t                                       m_report2 = -1;
    float                                         m_speed = 1.0f;
    CPPtr<CPLuaScript>                            m_receiver;
    int                                           m_frame = -1;        // current frame; -1: none
    bool                                          m_stopped = false;
    std::string                                   m_currentName;
    bool                                          m_hasEffects = false;
    std::vector<std::unique_ptr<CPTextureEffect>> m_effects;
    float                                         m_scale;
    int32_t                                       m_drawMode = kDrawBatched;
    D3DXMATRIX                                    m_world;
    bool                                          m_waiting = false;   // in the waiting list
    uint32_t                                      m_starts = 0;        // animations started
};
