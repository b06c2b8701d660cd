#include "scene/PGameObject.h"

#include "base/PLog.h"
#include "core/PKernel.h"
#include "core/PRandom.h"
#include "scene/IPFlameList.h"
#include "scene/PDamageFactor.h"
#include "scene/PLevelQuery.h"
#include "script/PObjectText.h"
#include "script/PScriptManager.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace {

const char kIdleAnimation[] = "idle";

// The task joins the kernel at the priority (a running task keeps its one entry).
void StartTask(IPTask* task, int priority)
{
    task->SetPriority(priority);
    if (CPKernel* kernel = CPKernel::GetInstance())
        kernel->AddTask(task);
}

} // namespace

CPGameObject::CPGameObject(std::string name)
    : m_charge(CPMemoryCharge::FromBuilder(kHeldBytes)), m_animations(100), m_base(D3DXMATRIX::Identity()),
      m_local(D3DXMATRIX::Identity()), m_world(D3DXMATRIX::Identity()), m_orientation(0.0f, 0.0f, 0.0f, 1.0f),
      m_childByName(100), m_name(std::move(name))
{
}

CPGameObject::~CPGameObject()
{
    // A script reading "delete_object" after the sweep would hold the address of freed memory,
    // so this node leaves without an event. Children that die with it do the same in their
    // own destructors; children held elsewhere live on and are deactivated as usual.
    if (StopActivity())
        DeactivateSurvivingChildren();
    LeaveParent();
    for (CPPtr<CPGameObject>& child : m_children)
        child->m_parent = nullptr;
    if (IPTask* particles = GetDrawableTask())
        particles->Stop();
    m_vehicle.Reset();
    m_physicData.Reset();
    // An animated drawable may outlive the node (a frame's batch still holds it) and must not
    // report to a node that is gone; a dead enemy's node keeps it as a group.
    if (m_kind == kDrawableAnimated || m_kind == kDrawableGroup)
        if (IPNodeDrawable* drawable = GetNodeDrawable())
            drawable->SetOwnerNode(nullptr);
    m_drawable.Reset();
    m_fireMaterial.Reset();
    m_shadowMaterial.Reset();
    m_childByName.Clear();
    m_children.clear();
    m_currentAnimation.Reset();
    m_animations.Clear();
}

// How many of the child's references this node holds (children vector and name map).
int CPGameObject::CountHeldReferences(const CPGameObject* child) const
{
    int held = static_cast<int>(std::count(m_children.begin(), m_children.end(), child));
    const CPPtr<CPGameObject>* filed = m_childByName.Find(child->m_name);
    if (filed && filed->Get() == child)
        ++held;
    return held;
}

void CPGameObject::DeactivateSurvivingChildren()
{
    for (const CPPtr<CPGameObject>& child : m_children)
        if (child->GetRefCount() > CountHeldReferences(child.Get()))
            child->Deactivate();
}

// Only reached when the node dies while its parent still lists it (a reference was given back
// too often): the parent must not keep pointing at freed memory, in order or by name.
void CPGameObject::LeaveParent()
{
    if (!m_parent)
        return;
    std::vector<CPPtr<CPGameObject>>& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    const CPPtr<CPGameObject>* filed = m_parent->m_childByName.Find(m_name);
    if (filed && filed->Get() == this)
        m_parent->m_childByName.Erase(m_name);
    m_parent = nullptr;
}

void CPGameObject::CollectObjects(std::vector<CPPtr<CPGameObject>>& out)
{
    out.push_back(this);
    for (const CPPtr<CPGameObject>& child : m_children)
        child->CollectObjects(out);
}

void CPGameObject::Activate(int priority)
{
    if (m_active)
        return;
    m_active = true;
    if (m_currentAnimation)
        StartTask(m_currentAnimation.Get(), priority);
    IPTask* particles = GetDrawableTask();
    if (particles && m_visible && !particles->IsRunning())
        StartTask(particles, priority);
    for (const CPPtr<CPGameObject>& child : m_children)
        child->Activate(priority);
    if (m_receiver) {
        StartTask(m_receiver, priority);
        // The script owns this reference; a dropped command would leave nobody to give it back.
        if (SendEvent("add_object", ObjectToText(this))) {
            AddRef();
            m_receiver->AdoptReference(this);
        }
    }
}

// The node's own part of a deactivation; false when it was not active.
bool CPGameObject::StopActivity()
{
    if (!m_active)
        return false;
    if (IPTask* particles = GetDrawableTask())
        particles->Stop();
    m_active = false;
    if (m_currentAnimation)
        m_currentAnimation->Stop();
    return true;
}

void CPGameObject::Deactivate()
{
    if (!StopActivity())
        return;
    for (const CPPtr<CPGameObject>& child : m_children)
        child->Deactivate();
    SendEvent("delete_object", ObjectToText(this));
}

void CPGameObject::OnAnimationEnd()
{
    SendEvent("animation_end", ObjectToText(this));
}

// True when the receiver queued the command (it runs and its queue had room).
bool CPGameObject::SendEvent(const char* command, const std::string& params) const
{
    CPScriptManager* scripts = GetScriptManager();
    return scripts && scripts->SendCommandToScript(m_receiver, command, params);
}

void CPGameObject::AddChild(CPPtr<CPGameObject> child)
{
    if (!child)
        return;
    // The child names this node as its parent only once it is listed: should the list run out
    // of memory, no child is left pointing at a node that will not clear it when it dies.
    m_children.push_back(child);
    child->m_parent = this;
    m_childByName.Set(child->m_name, child);
}

CPPtr<CPGameObject> CPGameObject::GetChild(const std::string& name) const
{
    const CPPtr<CPGameObject>* child = m_childByName.Find(name);
    return child ? *child : CPPtr<CPGameObject>();
}

CPPtr<CPGameObject> CPGameObject::FindChild(const std::string& name) const
{
    if (CPPtr<CPGameObject> child = GetChild(name))
        return child;
    for (const CPPtr<CPGameObject>& child : m_children)
        if (CPPtr<CPGameObject> found = child->FindChild(name))
            return found;
    return CPPtr<CPGameObject>();
}

void CPGameObject::SetOwner(CPPtr<CPLuaScript> receiver)
{
    ClearStaticFlags();
    m_receiver = receiver.Get();
}

void CPGameObject::ClearStaticFlags()
{
    m_static = false;
    for (const CPPtr<CPGameObject>& child : m_children)
        child->ClearStaticFlags();
}

CPPtr<CPGameObject> CPGameObject::GetRootOwner()
{
    CPGameObject* node = this;
    while (!node->m_receiver && node->m_parent)
        node = node->m_parent;
    return node;
}

void CPGameObject::SetPosition(const Vec3& position)
{
    m_position = position;
    m_vertexRefresh = false;
    m_dirty = true;
    if (m_physicData)
        m_physicData->SetPosition(position);
}

void CPGameObject::SetRotation(const D3DXQUATERNION& orientation)
{
    m_orientation = orientation;
    m_vertexRefresh = false;
    m_dirty = true;
    if (m_physicData)
        m_physicData->SetRotation(orientation);
}

void CPGameObject::SetBaseMatrix(const D3DXMATRIX& base)
{
    m_base = base;
    m_vertexRefresh = false;
    m_dirty = true;
}

void CPGameObject::UpdateMatrices()
{
    if (!m_dirty)
        return;
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationQuaternion(&rotation, &m_orientation);
    D3DXMatrixTranslation(&translation, m_position.x, m_position.y, m_position.z);
    D3DXMatrixMultiply(&m_local, &rotation, &translation);
    D3DXMatrixMultiply(&m_world, &m_local, &m_base);
    for (CPObb& box : m_boxes)
        PlaceBox(box);
    PlaceBox(m_ownBox);
    UpdateChildrenAndBounds();
    m_vertexRefresh = true;
    m_dirty = false;
    HandOverWorldMatrix();
}

void CPGameObject::PlaceBox(CPObb& box) const
{
    D3DXMATRIX world;
    box.SetWorldMatrix(*D3DXMatrixMultiply(&world, &box.GetLocalMatrix(), &m_world));
    box.Update();
}

// Bounds from the freshly placed boxes, then each child moved into the new world frame and its
// bounds merged in, then the shadow.
void CPGameObject::UpdateChildrenAndBounds()
{
    m_bounds.SetFromObb(m_ownBox);
    m_collisionBounds.SetFromBoxes(m_boxes);
    for (const CPPtr<CPGameObject>& child : m_children) {
        child->SetBaseMatrix(m_world);
        child->UpdateMatrices();
        m_collisionBounds.Merge(child->m_collisionBounds);
        m_bounds.Include(child->m_bounds);
    }
    if (m_shadow)
        m_bounds.ExtendByShadow();
    m_bounds.UpdateCentre();
}

void CPGameObject::HandOverWorldMatrix()
{
    if (m_kind != kDrawableMesh && m_kind != kDrawableAnimated)
        return;
    if (IPNodeDrawable* drawable = GetNodeDrawable())
        drawable->SetWorldMatrix(m_world);
}

void CPGameObject::SetBoundingObb(const CPObb& box)
{
    m_ownBox = box;
    m_bounds.SetFromObb(box);
}

bool CPGameObject::Pick(SPLevelQuery& query)
{
    if (!m_collision || query.ignored == this)
        return false;
    if (!m_collisionBounds.IntersectsSegment(query.start, query.direction, query.length))
        return false;
    bool boxHit = false;
    for (const CPObb& box : m_boxes)
        if (box.IntersectSegment(query.start, query.direction, query.length, query.hitPlane))
            boxHit = true;
    if (boxHit) {
        query.hitObject = this;
        query.hitOwner = GetRootOwner();
    }
    bool anyHit = boxHit;
    for (const CPPtr<CPGameObject>& child : m_children)
        if (child->Pick(query))
            anyHit = true;
    return anyHit;
}

void CPGameObject::SetDrawable(int kind, CPPtr<IPMMObject> drawable)
{
    m_kind = kind;
    m_drawable = drawable;
}

IPNodeDrawable* CPGameObject::GetNodeDrawable() const
{
    return dynamic_cast<IPNodeDrawable*>(m_drawable.Get());
}

IPTask* CPGameObject::GetDrawableTask() const
{
    return m_kind == kDrawableParticles ? dynamic_cast<IPTask*>(m_drawable.Get()) : nullptr;
}

void CPGameObject::ApplyRenderPart()
{
    if (m_fireMaterial && (m_kind == kDrawableMesh || m_kind == kDrawableAnimated))
        if (IPNodeDrawable* drawable = GetNodeDrawable())
            drawable->ApplyFireMaterial(m_fireMaterial);
    for (const CPPtr<CPGameObject>& child : m_children)
        child->ApplyRenderPart();
}

void CPGameObject::AddFlame(float value)
{
    if (m_flameType >= 0) {
        IPFlameList* flames = IPFlameList::GetInstance();
        const int count = flames ? flames->GetFlameCount() : 0;
        if (m_flameType < count)
            HangFlame(flames->GetFlame(m_flameType));
        else
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Scene, "AddFlame: \"%s\" has flame type %d, but %d flames exist; no flame",
                            m_name.c_str(), m_flameType, count);
        m_flameType = -1;
    }
    for (const CPPtr<CPGameObject>& child : m_children)
        child->AddFlame(value);                  // a flame just hung has no flame type
}

void CPGameObject::HangFlame(CPPtr<IPTask> flame)
{
    if (!flame)
        return;
    StartTask(flame.Get(), kFlamePriority);
    CPPtr<CPGameObject> node(new CPGameObject("flame"));
    node->SetDrawable(kDrawableParticles, flame);
    if (IPNodeDrawable* drawable = node->GetNodeDrawable())
        drawable->SetOwnerNode(node.Get());
    AddChild(node);
    SetPosition(m_position);
    UpdateMatrices();
}

void CPGameObject::AddAnimation(const std::string& name, CPPtr<IPPartAnimation> animation)
{
    m_static = false;
    m_animations.Set(name, animation);
    if (name == kIdleAnimation) {
        m_currentAnimation = animation;
        if (animation)
            animation->SetLoop(true);
    }
}

void CPGameObject::SetAnimation(const SPAnimationRequest& request, bool restart)
{
    IPNodeDrawable* animated = m_kind == kDrawableAnimated ? GetNodeDrawable() : nullptr;
    if (animated && (restart || animated->GetCurrentAnimationName() != request.name))
        animated->StartAnimation(request, restart);
    for (const CPPtr<CPGameObject>& child : m_children)
        child->SetAnimation(request, restart);
}

void CPGameObject::Damage(const Vec3* hitPoint, const Vec3* direction, float amount, int a,
                          bool suppressEvent, int b)
{
    if (!suppressEvent) {
        char text[64];
        std::snprintf(text, sizeof(text), "%f", amount);
        SendEvent("damage", text);
    }
    if (m_aiEntity)
        m_aiEntity->OnDamage(hitPoint ? *hitPoint : Vec3::zero, direction ? *direction : Vec3::zero,
                             amount * g_damageFactor, a != 0, suppressEvent, b != 0);
}

void CPGameObject::SetShadowTree(bool shadow)
{
    m_shadow = shadow;
    for (const CPPtr<CPGameObject>& child : m_children)
        child->SetShadowTree(shadow);
}

void CPGameObject::NotifyAIAnimationEnd()
{
    if (m_aiEntity)
        m_aiEntity->OnAnimationEnd();
}

void CPGameObject::NotifyAIReport(float value)
{
    if (m_aiEntity)
        m_aiEntity->OnAttackFrame(value);
}

void CPGameObject::NotifyAIReport2(float value)
{
    if (m_aiEntity)
        m_aiEntity->OnAttackFrame2(value);
}

void CPGameObject::AlertAIEntity(bool value)
{
    if (m_aiEntity && (Rand() & 1))
        m_aiEntity->SetGibOnDeath(value);
}

// ---- copying ----------------------------------------------------------------------------------

void CPGameObject::CopyFrom(CPPtr<CPGameObject> source)
{
    assert(source && source.Get() != this);
    const CPGameObject& from = *source;
    CopyDrawable(from);
    for (const CPObb& box : from.m_boxes)
        m_boxes.push_back(CopyBox(box));
    CopyAnimations(from);
    CopyChildren(from);
    m_shadowMaterial = from.m_shadowMaterial;
    m_fireMaterial = from.m_fireMaterial;
    m_flameType = from.m_flameType;
    m_position = from.m_position;
    m_orientation = from.m_orientation;
    m_base = from.m_base;
    m_local = from.m_local;
    m_world = from.m_world;
    m_vertexRefresh = false;
    m_dirty = true;
    m_name = from.m_name;
    m_visible = from.m_visible;
    m_static = from.m_static;
    m_shadow = from.m_shadow;
    m_receiver = from.m_receiver;
    CopyPhysicsDescription(from);
    UpdateMatrices();
}

// A box of the same centre and half-size at the same place in the node: the geometry readers
// keep a box's offset and rotation in its local matrix, and a copy must collide exactly as its
// source. The world values follow at the next placement.
CPObb CPGameObject::CopyBox(const CPObb& source)
{
    CPObb box(source.GetCentre(), source.GetHalfSize());
    box.SetLocalMatrix(source.GetLocalMatrix());
    box.SetExtraMatrix(source.GetExtraMatrix());
    return box;
}

// Kinds 0 to 4 get a copy made for this node; a group (or a drawable that is not copied) keeps
// what this node had.
void CPGameObject::CopyDrawable(const CPGameObject& source)
{
    m_kind = source.m_kind;
    if (m_kind == kDrawableGroup)
        return;
    if (IPNodeDrawable* drawable = source.GetNodeDrawable())
        if (CPPtr<IPMMObject> copy = drawable->CloneFor(this))
            m_drawable = copy;
}

void CPGameObject::CopyAnimations(const CPGameObject& source)
{
    for (const auto& [name, animation] : source.m_animations)
        if (animation)
            if (CPPtr<IPPartAnimation> copy = animation->CloneFor(this))
                AddAnimation(name, copy);
}

void CPGameObject::CopyChildren(const CPGameObject& source)
{
    for (const CPPtr<CPGameObject>& child : source.m_children) {
        CPPtr<CPGameObject> copy(new CPGameObject(child->m_name));
        AddChild(copy);                          // before it is filled: see AddChild
        copy->CopyFrom(child);
    }
}

// The description travels; the body does not: the physics makes new data from the copied
// description when the game enables the object.
void CPGameObject::CopyPhysicsDescription(const CPGameObject& source)
{
    const SPPhysicsDesc* description =
        source.m_physicData ? source.m_physicData->GetDescription() : source.m_physicsDesc.get();
    if (!description)
        return;
    m_physicsDesc.reset(new SPPhysicsDesc(*description));
    m_physicData.Reset();
}
