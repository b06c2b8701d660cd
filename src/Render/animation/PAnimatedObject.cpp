/*
 * Plays named vertex animations for one scene node and reports their reports and ends to a script
 * and to the node's AI. StartAnimation sets the play state. Advance turns the global time into a
 * frame, counts the passes, stops at the cycle limit and fires reports, deciding every state
 * change before it sends anything. FillBuffers writes the frame of the present time and then
 * advances. A static list of the objects that wait for an end or a report lets AdvanceWaiting step
 * them even when they are not drawn. SetWaiting keeps that list and the m_waiting flag in step.
 */
#include "Render/animation/PAnimatedObject.h"

#include "Render/objects/PRenderObject.h"
#include "core/PGlobalTimer.h"
#include "scene/PGameObject.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"

#include <algorithm>

namespace {

// The objects that wait for an event, in the order they started waiting.
std::vector<CPAnimatedObject*>& WaitingList()
{
    // A function-local static, so the list exists before any object is built or destroyed.
    static std::vector<CPAnimatedObject*> list;
    return list;
}

void SendToReceiver(const CPPtr<CPLuaScript>& receiver, const char* command)
{
    CPScriptManager* scripts = GetScriptManager();
    if (scripts && receiver)
        scripts->SendCommandToScript(receiver, command, ObjectToText(receiver.Get()));
}

} // namespace

CPAnimatedObject::CPAnimatedObject(CPGameObject* owner, float scale)
    : m_owner(owner), m_animations(100), m_scale(scale)
{
    // The world matrix starts as the identity; it is used only while there is no owner.
    D3DXMatrixIdentity(&m_world);
}

CPAnimatedObject::~CPAnimatedObject() { SetWaiting(false); }

void CPAnimatedObject::SetWaiting(bool waiting)
{
    // Repeated calls with the same value do nothing, so an object is never listed twice or removed
    // twice.
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    std::vector<CPAnimatedObject*>& list = WaitingList();
    if (waiting)
        list.push_back(this);
    else
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

size_t CPAnimatedObject::GetWaitingCount() { return WaitingList().size(); }

void CPAnimatedObject::AdvanceWaiting()
{
    // A step may start or stop other animations (scripts are only queued, AI entities answer
    // at once), so the step walks a copy and skips objects that left the list meanwhile.
    const std::vector<CPAnimatedObject*> waiting = WaitingList();
    for (CPAnimatedObject* object : waiting) {
        const std::vector<CPAnimatedObject*>& now = WaitingList();
        // An object that left the list during an earlier call of this loop is not advanced.
        if (std::find(now.begin(), now.end(), object) != now.end())
            object->Advance(g_totalTime);
    }
}

const D3DXMATRIX& CPAnimatedObject::GetWorldMatrix() const { return m_owner ? m_owner->GetWorldMatrix() : m_world; }

CPAnimation* CPAnimatedObject::FindAnimation(const std::string& name) const
{
    const CPPtr<CPAnimation>* found = m_animations.Find(name);
    return found ? found->Get() : nullptr;
}

void CPAnimatedObject::AddAnimation(const std::string& name, CPPtr<CPAnimation> animation)
{
    m_animations.Set(name, animation);
    // Only the first animation added, or one added when none is current, becomes current; later
    // ones are only stored.
    if (!m_animation && animation) {
        m_animation = animation;
        m_stopped = false;
    }
}

void CPAnimatedObject::AddTextureEffect(std::unique_ptr<CPTextureEffect> effect)
{
    if (CPTextureEffect::Append(m_effects, std::move(effect)))
        m_hasEffects = true;
}

void CPAnimatedObject::StartAnimation(const SPAnimationRequest& request, bool restart)
{
    (void)restart;                               // a new start always clears both reports
    const CPPtr<CPAnimation>* found = m_animations.Find(request.name);
    if (!found)
        return;
    m_currentName = request.name;
    m_animation = *found;
    // The start time may lie in the future: a positive offset delays the start.
    m_startTime = g_totalTime + double(request.startOffset);
    m_cycles = 0;
    m_pass = 0;
    m_fired1 = -1;
    m_fired2 = -1;
    m_cycleLimit = request.cycleLimit;
    m_report1 = request.reportFrame1;
    m_report2 = request.reportFrame2;
    m_speed = request.speed;
    m_receiver = request.receiver;
    m_frame = -1;
    m_stopped = false;
    // Bumps the start count, which lets Advance notice an animation started during its own
    // notifications.
    ++m_starts;
    for (const std::unique_ptr<CPTextureEffect>& effect : m_effects)
        effect->Reset();
    // An animation with no cycle limit and no report frames leaves the waiting list, because no
    // step of it has anything to announce.
    SetWaiting(m_cycleLimit > 0 || m_report1 >= 0 || m_report2 >= 0);
}

CPAnimatedObject::SPStep CPAnimatedObject::Evaluate(double now) const
{
    SPStep step;
    step.cycles = m_cycles;
    step.pass = m_pass;
    // With no frames, frame stays -1 and Advance stops there.
    if (!m_animation || m_animation->GetFrameCount() <= 0)
        return step;
    const SPAnimPlace place = m_animation->Locate((now - m_startTime) * double(m_speed));
    step.frame = step.timeFrame = place.frame;
    if (place.pass > m_pass) {
        const int64_t cycles = int64_t(m_cycles) + (place.pass - m_pass);
        // The cycle count saturates at INT32_MAX instead of wrapping. For example, m_cycles 2 at
        // pass 2 and a time that falls into pass 5 give 5 cycles.
        step.cycles = int32_t(std::min<int64_t>(cycles, INT32_MAX));
        step.pass = place.pass;
        if (m_cycleLimit > 0 && step.cycles >= m_cycleLimit) {
            step.stops = true;
            // With a cycle limit of 4, those 5 cycles stop the animation and show the
            // second-to-last frame: frame 8 of 10. A one-frame animation gives max(-1, 0) = 0.
            step.frame = std::max(m_animation->GetFrameCount() - 2, 0);
        }
    }
    return step;
}

void CPAnimatedObject::Advance(double now)
{
    if (m_stopped || !m_animation)
        return;
    const SPStep step = Evaluate(now);
    if (step.frame < 0)
        return;                                  // no frames to play
    // Resetting the fired marks here lets each report fire once in every pass.
    if (step.pass > m_pass) {                    // a new pass: the reports may fire again
        m_fired1 = m_fired2 = -1;
        m_cycles = step.cycles;
        m_pass = step.pass;
    }
    // The caller's receiver stays alive through the calls below, whatever they start.
    const CPPtr<CPLuaScript> receiver = m_receiver;
    CPGameObject* const owner = m_owner;
    const float scale = m_scale;
    m_frame = step.frame;
    // A report fires at the first step whose time frame has reached it. For example, with report 5
    // and time frame 7, it fires and stores 7, and later steps of the same pass skip it.
    const bool report1 = m_report1 >= 0 && m_fired1 < 0 && m_report1 <= step.timeFrame;
    const bool report2 = m_report2 >= 0 && m_fired2 < 0 && m_report2 <= step.timeFrame;
    if (report1)
        m_fired1 = step.timeFrame;
    if (report2)
        m_fired2 = step.timeFrame;
    if (step.stops) {
        const uint32_t starts = m_starts;
        // Stop clears the name and leaves the waiting list before the receiver and the AI are
        // told, so a new start made by them is not undone.
        Stop();
        SendToReceiver(receiver, "animation_stopped");
        if (owner)
            owner->NotifyAIAnimationEnd();
        // Comparing start counts detects a StartAnimation made from the notifications above; the
        // stopped animation's reports are then dropped.
        if (m_starts != starts)
            return;                              // the end started another animation
    }
    if (report1) {
        SendToReceiver(receiver, "animation_report");
        if (owner)
            owner->NotifyAIReport(scale);
    }
    if (report2 && owner)
        owner->NotifyAIReport2(scale);
}

void CPAnimatedObject::Stop()
{
    m_stopped = true;
    m_currentName.clear();
    SetWaiting(false);
}

const SPAnimFrame* CPAnimatedObject::FrameToWrite() const
{
    if (!IsBatched(m_drawMode) || !m_animation)
        return nullptr;
    // A stopped animation keeps its last shown frame; otherwise the frame comes from evaluating
    // the present time without changing any state.
    const int frame = m_stopped ? m_frame : Evaluate(g_totalTime).frame;
    return m_animation->GetFrame(frame);
}

int32_t CPAnimatedObject::GetVertexCount() const
{
    const SPAnimFrame* frame = FrameToWrite();
    return frame ? int32_t(frame->GetVertices().size()) : 0;
}

int32_t CPAnimatedObject::GetIndexCount() const
{
    const SPAnimFrame* frame = FrameToWrite();
    // No indices are announced for a frame without vertices, matching the early return in
    // FillBuffers.
    return frame && !frame->GetVertices().empty() ? int32_t(frame->GetIndices().size()) : 0;
}

void CPAnimatedObject::FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex)
{
    // What was announced is what gets written, even when a call of this step starts another
    // animation; the reference keeps the frames alive meanwhile.
    const CPPtr<CPAnimation> animation = m_animation;
    // The frame is taken before Advance, so the counts announced earlier match what is written.
    const SPAnimFrame* frame = FrameToWrite();
    Advance(g_totalTime);
    if (!frame || frame->GetVertices().empty() || !vertices || !indices)
        return;
    const std::vector<SPVertex>& source = frame->GetVertices();
    const D3DXMATRIX& w = GetWorldMatrix();
    for (size_t i = 0; i < source.size(); ++i) {
        vertices[i] = source[i];
        PlaceVertex(vertices[i], source[i], w);
    }
    if (m_hasEffects)
        for (const std::unique_ptr<CPTextureEffect>& effect : m_effects)
            effect->Apply(vertices, vertices, int(source.size()));
    const std::vector<uint16_t>& source16 = frame->GetIndices();
    // baseVertex shifts the frame's local indices to where its vertices sit in the shared buffer.
    for (size_t i = 0; i < source16.size(); ++i)
        indices[i] = uint16_t(source16[i] + baseVertex);
    if (CPRenderObject::IsMirrored(w))           // keep the triangles facing out
        for (size_t i = 0; i + 2 < source16.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
}

const SPMesh* CPAnimatedObject::GetInstanceMesh() const
{
    if (!m_animation)
        return nullptr;
    // The frame last shown comes first; when it gives none, the mesh is looked up by the time
    // since the start.
    if (const SPAnimFrame* frame = m_animation->GetFrame(m_frame))
        return frame->mesh;
    return m_animation->GetFrameMesh(g_totalTime - m_startTime);
}

void CPAnimatedObject::CopyFrom(CPPtr<CPAnimatedObject> source)
{
    if (!source || source.Get() == this)
        return;
    // Entries are merged into this table, so animations this object already had stay unless source
    // has one of the same name.
    for (const auto& entry : source->m_animations)
        m_animations.Set(entry.first, entry.second);
    m_animation = source->m_animation;
    m_startTime = source->m_startTime;
    m_cycleLimit = source->m_cycleLimit;
    m_cycles = source->m_cycles;
    m_pass = source->m_pass;
    m_report1 = source->m_report1;
    m_report2 = source->m_report2;
    m_fired1 = source->m_fired1;
    m_fired2 = source->m_fired2;
    m_speed = source->m_speed;
    m_receiver = source->m_receiver;
    m_drawMode = source->m_drawMode;
    m_frame = source->m_frame;
    m_stopped = source->m_stopped;
    m_currentName = source->m_currentName;
    m_material = source->m_material;
    m_hasEffects = source->m_hasEffects;
    m_scale = source->m_scale;
    m_world = source->m_world;
    m_effects = CPTextureEffect::CloneAll(source->m_effects);
    // Copying the waiting state also puts the copy into the waiting list when source is in it. The
    // owner and the start count are not copied.
    SetWaiting(source->m_waiting);
}

CPPtr<IPMMObject> CPAnimatedObject::CloneFor(CPGameObject* owner) const
{
    CPPtr<CPAnimatedObject> copy(new CPAnimatedObject(owner));
    // const_cast lets this object pass as CopyFrom's source pointer; CopyFrom only reads it.
    copy->CopyFrom(const_cast<CPAnimatedObject*>(this));
    // Sets the owner again after the copy, as the constructor already did.
    copy->SetOwnerNode(owner);
    return copy;
}
