// PGameObject.h - the node of the scene graph.
//
// A named, memory-managed object with a parent, an ordered list of children, a position and an
// orientation within its base frame, three matrices, bounding volumes, one drawable, named part
// animations and a receiver script to which it reports what happens to it. Levels, vehicles,
// shots, enemies, interfaces and every loaded model are trees of these nodes; game classes
// derive from it.
//
// Ownership: a node counts its children (twice: in order and by name), its animations, its
// drawable, its materials, its physic data and its vehicle. Its parent, its receiver script (kept
// alive by the script manager) and its AI entity are plain pointers.
//
// Matrices: local = rotation(orientation) x translation(position); world = local x base, where
// the base is the parent's world matrix or one set directly. Every change of position,
// orientation or base marks the matrices stale (dirty); UpdateMatrices rebuilds them, with the
// boxes and bounds, for the whole subtree.
//
// Events go to the receiver script as commands, objects named by ObjectToText: "add_object",
// "delete_object", "animation_end" (the node's address) and "damage" (the amount, "%f").
//
// A node made during a script's step counts kHeldBytes in that script's memory until it is
// destroyed (CPMemoryCharge): what a node holds, its tables included, as the shipped models
// measure (the jeep's 72 nodes take about 7.7 KB each), so the trees a script's loads build are
// bounded by its memory cap like the textures and buffers they draw with.
#pragma once
#include "base/PMemoryCharge.h"
#include "core/IPMMObject.h"
#include "core/PFrameOrder.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"
#include "scene/IPAIEntity.h"
#include "scene/IPCar.h"
#include "scene/IPMaterial.h"
#include "scene/IPNodeDrawable.h"
#include "scene/IPPartAnimation.h"
#include "scene/IPPhysicData.h"
#include "scene/PAabb.h"
#include "scene/PAnimationRequest.h"
#include "scene/PObb.h"
#include "scene/SPPhysicsDesc.h"
#include "script/PLuaScript.h"

#include <memory>
#include <string>
#include <vector>

struct SPLevelQuery;

// What a node's drawable slot holds. Every drawable is also an IPNodeDrawable; the classes
// named are the renderer's.
enum : int {
    kDrawableMesh = 0,        // CPRenderObject
    kDrawableAnimated = 1,    // CPAnimatedObject
    kDrawableLight = 2,       // CPLight
    kDrawableSprite = 3,      // CPSprite
    kDrawableParticles = 4,   // CPParticleSystem (a task)
    kDrawableGroup = 5,       // nothing of its own; only the children show
};

class CPGameObject : public IPMMObject {
public:
    static constexpr int kFlamePriority = frame_order::kFlames; // a burning node's flame
    static constexpr size_t kHeldBytes = size_t(8) << 10;      // a node's cost to its builder

    // Inactive, visible, static, colliding, casting a shadow; identity matrices; no drawable
    // (kind 5), no children, no links.
    explicit CPGameObject(std::string name);
    // Leaves silently (no event names a node that is going away); children that outlive it are
    // deactivated with their events. Leaves the parent, stops a particle-system drawable and
    // releases everything the node holds.
    ~CPGameObject() override;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPGameObject - " + m_name; }

    // Appends this node (counted), then each child's CollectObjects in order: pre-order.
    virtual void CollectObjects(std::vector<CPPtr<CPGameObject>>& out);
    // Once per activation: the current animation, a visible particle system that is not
    // running, the children (before this node) and the receiver script join the kernel at the
    // priority; then "add_object" goes to the receiver, and only when it was queued the node
    // gains one reference, which the receiving script owns and gives back with Release.
    virtual void Activate(int priority);
    // Once per activation: stops the particle system and the current animation, deactivates the
    // children and sends "delete_object". The receiver script keeps running.
    virtual void Deactivate();
    // Sends "animation_end" (called by the part animation at each end of its track).
    virtual void OnAnimationEnd();
    // Makes this node a copy of the source tree (another node): the drawable, part animations,
    // children and physics description are cloned, materials shared, the source's collision
    // boxes appended (centre and half-size), flame type, placement, matrices, name, flags and
    // receiver copied. Not copied: the collision flag, activity, parameter text, AI entity,
    // vehicle and own box. A physics description arrives without a body. Derived game classes
    // call it from their own clone operations.
    virtual void CopyFrom(CPPtr<CPGameObject> source);

    // --- Hierarchy ---
    // Appends the child and files it under its name (a later child of the same name replaces
    // the entry; the earlier one stays a child). The child's parent becomes this node.
    void AddChild(CPPtr<CPGameObject> child);
    // The direct child filed under the name; empty when none.
    CPPtr<CPGameObject> GetChild(const std::string& name) const;
    // The own children by name first, then each child's FindChild in order; this node's own
    // name is not compared. Empty when none.
    CPPtr<CPGameObject> FindChild(const std::string& name) const;
    CPPtr<CPGameObject> GetParent() const { return m_parent; }
    const std::vector<CPPtr<CPGameObject>>& GetChildren() const { return m_children; }
    // Stores the receiver script (not counted; may be empty) and clears the static flag of the
    // node and of all its descendants.
    void SetOwner(CPPtr<CPLuaScript> receiver);
    CPPtr<CPLuaScript> GetOwner() const { return m_receiver; }
    // The nearest node upward, this one included, that has a receiver; the topmost node when
    // none has.
    CPPtr<CPGameObject> GetRootOwner();

    // --- Placement ---
    // Each stores the value, marks the matrices stale (the world matrix moves only at the next
    // UpdateMatrices) and forwards it to the physic data, whose kinematic body follows.
    void SetPosition(const Vec3& position);
    void SetRotation(const D3DXQUATERNION& orientation);   // quaternion x, y, z, w; not normalised
    const Vec3& GetPosition() const { return m_position; }
    const D3DXQUATERNION& GetRotation() const { return m_orientation; }
    // Replaces the base frame and marks the matrices stale.
    void SetBaseMatrix(const D3DXMATRIX& base);
    // When stale: rebuilds local and world matrices, places the boxes, rebuilds the bounds, does
    // the same for every child (merging their bounds), adds the shadow with the shadow flag,
    // sets the vertex-refresh flag and hands the world matrix to a mesh or animated drawable.
    // Nothing happens, and no child is visited, while the matrices are current.
    void UpdateMatrices();
    const D3DXMATRIX& GetBaseMatrix() const { return m_base; }
    const D3DXMATRIX& GetLocalMatrix() const { return m_local; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_world; }
    bool IsDirty() const { return m_dirty; }
    // Set when UpdateMatrices produced a new world matrix; the mesh drawable clears it once it
    // has moved its vertices.
    bool NeedsVertexRefresh() const { return m_vertexRefresh; }
    void ClearVertexRefresh() { m_vertexRefresh = false; }

    // --- Bounding volumes and picking ---
    // Copies the whole box (centre, half-size, matrices, world values) as the node's own box and
    // sets the bounds to its world extent.
    void SetBoundingObb(const CPObb& box);
    const CPObb& GetBoundingObb() const { return m_ownBox; }
    // The boxes used by picks and collision; their local matrices place them in the node.
    std::vector<CPObb>& GetCollisionBoxes() { return m_boxes; }
    const std::vector<CPObb>& GetCollisionBoxes() const { return m_boxes; }
    const CPAabb& GetBounds() const { return m_bounds; }             // own box, children, shadow
    const CPAabb& GetCollisionBounds() const { return m_collisionBounds; } // boxes of the subtree
    // Tests the query's segment against the collision boxes of the subtree; every nearer hit
    // shortens the query's length and records its plane, node and root owner. Skips the subtree
    // when the collision flag is clear, the node is the query's ignored object or the segment
    // misses the collision bounds. True when this node or a descendant was hit.
    bool Pick(SPLevelQuery& query);

    // --- Drawable and materials ---
    // The drawable and its kind (kDrawable...), replacing the old one.
    void SetDrawable(int kind, CPPtr<IPMMObject> drawable);
    int GetDrawableKind() const { return m_kind; }
    const CPPtr<IPMMObject>& GetDrawable() const { return m_drawable; }
    // The particle system of a node of kind kDrawableParticles, as the task it is; null for
    // another kind.
    IPTask* GetDrawableTask() const;
    void SetShadowMaterial(CPPtr<IPMaterial> material) { m_shadowMaterial = material; }
    void SetFireMaterial(CPPtr<IPMaterial> material) { m_fireMaterial = material; }
    const CPPtr<IPMaterial>& GetShadowMaterial() const { return m_shadowMaterial; }
    const CPPtr<IPMaterial>& GetFireMaterial() const { return m_fireMaterial; }
    // The burnt look: with a fire material, a mesh or animated drawable takes it; then every
    // child does the same (also when this node has none).
    void ApplyRenderPart();
    // Sets the node and its subtree alight: a node with a flame type gets a "flame" child
    // holding a clone of that prepared flame, running at kFlamePriority, and loses its flame
    // type, so it burns once. A flame type outside the prepared flames is logged and dropped.
    // value is handed to the children unread.
    void AddFlame(float value);

    // --- Animations ---
    // Files the part animation under the name (replacing an earlier one) and clears the static
    // flag; the one named "idle" becomes current and loops.
    void AddAnimation(const std::string& name, CPPtr<IPPartAnimation> animation);
    const CPPtr<IPPartAnimation>& GetCurrentAnimation() const { return m_currentAnimation; }
    // An animated drawable starts the requested animation unless, without restart, it already
    // plays an animation of that name; then every child does the same, whatever its kind.
    void SetAnimation(const SPAnimationRequest& request, bool restart);

    // --- Hits and the AI entity ---
    // Unless suppressEvent, "damage" with the amount goes to the receiver; the AI entity (even
    // when suppressed) takes the hit with the amount times the damage factor. Null vectors read
    // as zero. a and b are handed on as the entity's no-effect and weak-only flags.
    void Damage(const Vec3* hitPoint, const Vec3* direction, float amount, int a, bool suppressEvent, int b);
    void SetAIEntity(IPAIEntity* entity) { m_aiEntity = entity; }     // not counted
    IPAIEntity* GetAIEntity() const { return m_aiEntity; }
    void NotifyAIAnimationEnd();                  // the animated drawable stopped
    void NotifyAIReport(float value);             // first report frame; value handed on
    void NotifyAIReport2(float value);            // second report frame
    // With an entity: one random draw; when odd, the entity's gib flag becomes value.
    void AlertAIEntity(bool value);

    // --- Other links ---
    void SetPhysicData(CPPtr<IPPhysicData> data) { m_physicData = data; }
    const CPPtr<IPPhysicData>& GetPhysicData() const { return m_physicData; }
    // The physical description the model's geometry gave this node; null when it has none.
    void SetPhysicsDesc(const SPPhysicsDesc& desc) { m_physicsDesc.reset(new SPPhysicsDesc(desc)); }
    const SPPhysicsDesc* GetPhysicsDesc() const { return m_physicsDesc.get(); }
    void SetVehicle(CPPtr<IPCar> vehicle) { m_vehicle = vehicle; }
    const CPPtr<IPCar>& GetVehicle() const { return m_vehicle; }

    // --- Flags and texts ---
    const std::string& GetName() const { return m_name; }
    // Renames the node; a parent that files it by name keeps the old key.
    void SetName(const std::string& name) { m_name = name; }
    bool IsActive() const { return m_active; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }           // hides the whole subtree
    bool IsStatic() const { return m_static; }
    void SetStatic(bool isStatic) { m_static = isStatic; }
    bool HasCollision() const { return m_collision; }
    void SetCollision(bool collision) { m_collision = collision; }   // picks skip the subtree
    bool CastsShadow() const { return m_shadow; }
    void SetShadow(bool shadow) { m_shadow = shadow; }               // bounds follow at the next rebuild
    void SetShadowTree(bool shadow);                                 // this node and all below it
    int  GetFlameType() const { return m_flameType; }
    void SetFlameType(int type) { m_flameType = type; }              // -1: none
    const std::string& GetParam() const { return m_param; }
    void SetParam(const std::string& param) { m_param = param; }

private:
    bool StopActivity();
    bool SendEvent(const char* command, const std::string& params) const;
    void ClearStaticFlags();
    void PlaceBox(CPObb& box) const;
    void UpdateChildrenAndBounds();
    void HandOverWorldMatrix();
    IPNodeDrawable* GetNodeDrawable() const;
    void HangFlame(CPPtr<IPTask> flame);
    int  CountHeldReferences(const CPGameObject* child) const;
    void LeaveParent();
    void DeactivateSurvivingChildren();
    static CPObb CopyBox(const CPObb& source);
    void CopyDrawable(const CPGameObject& source);
    void CopyAnimations(const CPGameObject& source);
    void CopyChildren(const CPGameObject& source);
    void CopyPhysicsDescription(const CPGameObject& source);

    CPMemoryCharge                    m_charge;            // first: taken before the node is made
    int                               m_flameType = -1;    // prepared flame to burn with; -1: none
    bool                              m_active = false;
    CPHashMap<CPPtr<IPPartAnimation>> m_animations;       // by name
    CPPtr<IPPartAnimation>            m_currentAnimation;  // the one filed as "idle"
    CPAabb                            m_collisionBounds;   // collision boxes of the subtree
    CPAabb                            m_bounds;            // own box, children's bounds, shadow
    CPObb                             m_ownBox;
    std::vector<CPObb>                m_boxes;             // collision boxes
    D3DXMATRIX                        m_base;              // parent's world or a set frame
    D3DXMATRIX                        m_local;
    D3DXMATRIX                        m_world;
    Vec3                              m_position;          // within the base frame
    D3DXQUATERNION                    m_orientation;       // within the base frame
    bool                              m_dirty = true;      // matrices stale
    std::vector<CPPtr<CPGameObject>>  m_children;          // in insertion order
    CPHashMap<CPPtr<CPGameObject>>    m_childByName;       // direct children by name
    CPGameObject*                     m_parent = nullptr;  // not counted
    std::string                       m_name;
    bool                              m_visible = true;
    bool                              m_static = true;     // level code treats it as static geometry
    CPLuaScript*                      m_receiver = nullptr; // not counted
    bool                              m_collision = true;
    std::string                       m_param;             // free text for game code
    IPAIEntity*                       m_aiEntity = nullptr; // not counted
    CPPtr<IPMaterial>                 m_shadowMaterial;
    CPPtr<IPMaterial>                 m_fireMaterial;      // the burnt look
    bool                              m_vertexRefresh = true;
    bool                              m_shadow = true;
    CPPtr<IPMMObject>                 m_drawable;
    int                               m_kind = kDrawableGroup;
    CPPtr<IPPhysicData>               m_physicData;
    std::unique_ptr<SPPhysicsDesc>    m_physicsDesc;       // from the geometry file; may be null
    CPPtr<IPCar>                      m_vehicle;
};
