// AI_Entity.h - one enemy: controls one scene node through a steering vehicle and a physics
// body. Made from its type (ApplyType, for a type's prototype) or from a prototype (Spawn, for
// a live enemy); bound to its node by SetGameObject.
//
// The node reaches the entity through IPAIEntity (hits, animation reports); the entity list
// ticks it once a frame (AI_StateMachine::Tick). Its parts:
//   - AI_Entity.cpp: making enemies, the transition table (OnStateEnd) and its perception;
//   - AI_EntityBehaviour.cpp: the work of each state, ground contact and righting, turning the
//     model, animations with their sounds, dying and the corpse;
//   - AI_EntitySteering.cpp: wander, pursuit, evasion and the lateral push around obstacles;
//   - AI_EntityAttacks.cpp: blows and shots at the animations' report frames, hits and death.
//
// States (ids, durations in seconds of working-tick delta): 0 wander 1.0, 1 pursuit 0.25,
// 8 evasion 0.25, 2 fire 3.0, 3 melee 3.0, 4 death 4.0 (never left), and 5, 6, 7 (1.0, unused).
#pragma once
#include "AI/AI_StateMachine.h"
#include "AI/SPAIType.h"
#include "AI/SimpleVehicle.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "scene/IPAIEntity.h"
#include "scene/PAnimationRequest.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <string>

// What an enemy knows of the player when it decides (OnStateEnd).
struct SPAIPerception {
    float distance = 0.0f;                       // object to the car's object, in 3-D
    bool  inSight = false;                       // the ray to the car hits the car first
    bool  inReach = false;                       // a striker close enough to strike
};

class AI_Entity : public IPAIEntity, public AI_StateMachine {
public:
    enum EPState : int32_t {
        kWander = 0, kPursuit = 1, kFire = 2, kMelee = 3, kDeath = 4, kUnused5 = 5, kUnused6 = 6,
        kUnused7 = 7, kEvasion = 8,
    };
    static constexpr float kLookaheadFactor = 3.0f;   // of the obstacle test, times the speed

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

    // Two log messages: name, position, life, dead, falling; then the state's name (empty
    // before the first decision and for the unused states).
    virtual void DumpInfo() const;
    static const char* StateName(int32_t id);

    // IPAIEntity: hits and animation reports.
    // A hit: life falls (oil only: only for an enemy bleeding "oil1"; weak only: only at life 5
    // or less), the blood effect shows unless noEffect, and the first lethal hit pays the
    // reward, may burst the body into gibs and reports "enemy_death"; then death. Nothing once
    // finished.
    void OnDamage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noEffect, bool oilOnly,
                  bool weakOnly) override;
    // The animation stopped: strikes and shots chain, a death animation starts the corpse timer.
    void OnAnimationEnd() override;
    // A report frame of the current animation: a blow ("melee1", "melee2"), shots ("fire"), or
    // a self-destroying striker's blast; the first or second weapon point of the attack. Nothing
    // once death is handled or the entity is finished.
    void OnAttackFrame(float value) override { AttackFrame(false); }
    void OnAttackFrame2(float value) override { AttackFrame(true); }

    // --- Behaviour (AI_EntityBehaviour.cpp) ---
    // Starts name on the node unless it is the last one asked for and force is false; once
    // plays it one time with the report frames, else loops it without reports.
    void PlayAnimation(const std::string& name, bool once, bool force, int32_t first, int32_t second);
    // Whether the ray down the body (length height + 0.5) meets anything but the car or reaches
    // the level's ground plane z = 0 inside its extent; rights a
    // standing body tilted less than 15 degrees and keeps the body's down axis.
    bool IsOnGround();
    // Sets the body's spin toward upright (tilt x upright gain); clears falling.
    void StandUp();
    // Turns the children (the visible model) about the vertical so the model faces angle
    // (radians from the reference direction) while the root keeps the body's orientation.
    void TurnModel(float angle);
    // Out of physics, undrawn, unpickable, finished; reports a vanishing once; with removeNow the
    // list drops the entity at its next pass.
    void Die(bool removeNow);

    // --- Steering (AI_EntitySteering.cpp) ---
    // The lateral push away from the nearest pickable object within speed x factor ahead
    // (never "land", the car or own), across the line to the player when that object stands in
    // it; zero when nothing is in the way. Its size is the maximum force + the radius.
    static Vec3 AvoidObstacles(const SimpleVehicle& vehicle, float factor, float height,
                               const CPPtr<CPGameObject>& own);
    void Wander(float dt);
    void Pursue(float dt);
    void Evade(float dt);

    // The player's car object (null without a level or car) and the proxy vehicle.
    static CPPtr<CPGameObject> PlayerObject();
    static SimpleVehicle* PlayerProxy();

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
    bool IsVanished() const { return m_vanished; }
    bool IsFalling() const { return m_falling; }
    void SetFalling(bool falling) { m_falling = falling; }
    bool IsDeathHandled() const { return m_deathHandled; }
    bool IsDeathReported() const { return m_deathReported; }
    bool IsVanishReported() const { return m_vanishReported; }
    const SPAnimationRequest& GetAnimationRequest() const { return m_animation; }
    const std::string& GetMeleeAnimation() const { return m_meleeAnimation; }
    const Vec3& GetBodyDown() const { return m_bodyDown; }
    float GetTilt() const { return m_tilt; }
    float GetTimer() const { return m_timer; }
    float GetSinkTimer() const { return m_sinkTimer; }
    void  SetLife(float life) { m_life = life; }
    SPAITypeValues& EditTypeValues() { return m_values; }   // tests and tools

protected:
    // The next state by the transition table; nothing while life is 0 or less.
    void OnStateEnd() override;
    // One working tick of the current state (corpse handling once finished).
    void UpdateState(float dt) override;
    // Distance to the car, sight and reach, with level rays; a seam for tests.
    virtual SPAIPerception Perceive() const;
    // The reach of the strikes: the shorter of the melee weapon points in use.
    float MeleeReach() const;

    void AirborneTick();
    void CorpseTick(float dt);
    void BodyMotion();
    void FacePlayer();
    void AnimationSound(const std::string& key);
    void AttackFrame(bool second);
    void Melee(const SPAIAttack& attack, const char* strike, bool first, bool second,
               const D3DXMATRIX& turn, const Vec3& toPlayer, const Vec3& at);
    void Fire(bool second, const D3DXMATRIX& turn, const Vec3& playerAt, const Vec3& at);
    // How far a level ray at the blow's height from above at, flat along direction, runs to the
    // player's car; -1 when it meets something else first or nothing within length.
    float DistanceToCar(const Vec3& at, const Vec3& direction, float length) const;
    // The body's reach from its centre to its side, across its collision box (0 without one).
    float BodyHalfWidth() const;
    // The speed the body moves with along heading: the vehicle's, slowed to a stop as the car
    // comes right before it.
    float ApproachSpeed(const Vec3& heading) const;
    void ReportDeath();                          // "enemy_death" once (not after a vanishing)
    void BurstIntoGibs();
    // The signed angle about the vertical from the reference direction to the flat forward.
    float HeadingAngle() const;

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
    bool  m_deathHandled = false;                // the death by damage has been processed
    bool  m_vanishReported = false;              // "enemy_invisible" sent
    bool  m_deathReported = false;               // "enemy_death" sent
};
