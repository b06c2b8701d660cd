// AI_Entity.h - one enemy: controls one scene node through a steering vehicle and a physics
// body. Made from its type (ApplyType, for a type's prototype) or from a prototype (Spawn, for
// a live enemy); bound to its node by SetGameObject.
//
// The node reaches the entity through IPAIEntity (hits, animation reports); the entity list
// ticks it once a frame. The state machine, the behaviour per state and the attacks fill Tick
// and the hooks; here they do nothing.
#pragma once
#include "AI/SPAIType.h"
#include "AI/SimpleVehicle.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "scene/IPAIEntity.h"
#include "scene/PAnimationRequest.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <string>

class AI_Entity : public IPAIEntity {
public:
    AI_Entity() : AI_Entity(std::string(), Vec3::zero, Vec3(0.0f, 1.0f, 0.0f)) {}
    // A new enemy of type at position; referenceDirection is flattened (z := 0) and normalised.
    AI_Entity(const std::string& type, const Vec3& position, const Vec3& referenceDirection);
    ~AI_Entity() override;                       // unlinks its node

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "AI_Entity"; }

    // Copies the type's values, draws the pursuit variant of a striking type (1.0 when the
    // project generator's draw is even), builds a new vehicle (the library's defaults, then
    // maximum speed and force the type's speed, the entity's position, forward its reference
    // direction) and copies the type's animation sounds.
    void ApplyType(const SPAIType& type);
    // Binds object both ways, requests the body's controller, stills its rigid body's turning
    // and sets it up, takes the vehicle radius from the object's largest half-extent and makes
    // the object's "smoke" particle system.
    void SetGameObject(CPPtr<CPGameObject> object);
    // A live enemy from this prototype standing at (x, y, height): life x the game's enemy-life
    // coefficient, a clone of the prototype's node in the physics world and the level's enemy
    // list, a fresh vehicle. The pursuit variant is not copied.
    CPPtr<AI_Entity> Spawn(float x, float y);

    // One tick of the state machine (dt seconds); the enemies' behaviour fills it.
    virtual void Tick(float dt) {}
    // One log line of the entity's state.
    virtual void DumpInfo() const;

    // IPAIEntity: hits and animation reports (the attacks and behaviour fill them).
    void OnDamage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noEffect, bool oilOnly,
                  bool weakOnly) override {}
    void OnAnimationEnd() override {}
    void OnAttackFrame(float value) override {}
    void OnAttackFrame2(float value) override {}

    const std::string&          GetTypeName() const { return m_typeName; }
    const CPPtr<SimpleVehicle>& GetVehicle() const { return m_vehicle; }
    const CPPtr<CPGameObject>&  GetGameObject() const { return m_object; }
    const CPPtr<CPGameObject>&  GetSmoke() const { return m_smoke; }
    const Vec3& GetPosition() const { return m_position; }
    const Vec3& GetReferenceDirection() const { return m_referenceDirection; }
    float GetLife() const { return m_life; }
    float GetMaxLife() const { return m_maxLife; }
    float GetPursuitVariant() const { return m_pursuitVariant; }
    // The values copied from the type: ranges, capabilities, weapon, melee count, height, speed,
    // upright gain, the three attacks, blood effect and reward.
    const SPAITypeValues& GetTypeValues() const { return m_values; }
    const CPHashMap<std::string>& GetAnimationSounds() const { return m_sounds; }
    bool IsFinished() const { return m_finished; }
    bool IsMarkedForRemoval() const { return m_remove; }
    void MarkForRemoval() { m_remove = true; }   // the list drops it at its next pass

protected:
    // The library's defaults, then standing with maximum speed and force = speed, at position,
    // heading forward (set as it is: the basis is not regenerated).
    static CPPtr<SimpleVehicle> BuildVehicle(float speed, const Vec3& position, const Vec3& forward);

    CPPtr<SimpleVehicle> m_vehicle;
    CPPtr<CPGameObject>  m_object;
    Vec3  m_referenceDirection;                  // model forward in its own frame, flat, unit
    Vec3  m_bodyDown{0.0f, 0.0f, -1.0f};         // the body's downward axis in the world
    Vec3  m_position;                            // of the node at the last tick
    Vec3  m_previousPosition;                    // at the tick before
    CPPtr<CPGameObject> m_smoke;                 // the "smoke" particle system's node
    float m_life = 0.0f;
    float m_maxLife = 0.0f;
    SPAITypeValues m_values;                     // copied from the type (reserved flag false)
    SPAnimationRequest m_animation;              // the last animation asked of the node
    float m_tilt = 0.0f;                         // radians between the body's up and the world's
    bool  m_falling = false;
    std::string m_meleeAnimation = "melee1";
    float m_timer = 0.0f;                        // stuck test while pursuing; time since death after
    float m_sinkTimer = 0.0f;
    float m_distanceTravelled = 0.0f;
    int32_t m_firePhase = 1;                     // 0 opening, 1 firing, 2 closing
    float m_pursuitVariant = 0.0f;               // 0.0 or 1.0
    bool  m_finished = false;                    // dead: corpse handling only
    bool  m_remove = false;                      // the list drops it at its next pass
    std::string m_typeName;
    bool  m_vanished = false;                    // left without dying of damage
    CPHashMap<std::string> m_sounds{100};        // animation or strike name -> sound name
    bool  m_soundPlayed = false;
    std::string m_soundAnimation;
};
