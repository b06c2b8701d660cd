// PPlayer.h - the player's armed jeep: a scene node named "PLAYER" with its body, controller,
// weapons, mines, engine and health.
//
// Whoever builds the car owns it (the level loader, or a test): it makes the car, copies the
// jeep model into it, gives it a rigid body and a vehicle controller and fits it. The scripts
// drive it: throttle, steering and the engine sounds (SetCarParams), the mine trigger
// (SetMineShot), damage and death (Damage, Kill). The level calls Update once per frame.
//
// Every frame Update measures how far the car moved over the ground (also when dead), heats or
// cools the engine (a hot engine gives only 0.4 of the throttle),
// hands throttle and steering to the vehicle controller, drops and recharges mines, recharges
// the selected weapon, puts out the muzzle flare, takes the engine sound over from the start-up
// to the driving hum, repairs the car and earns money, telling the script "gamemenu".
//
// Charges are fractions of a full load (0 to 1). One shot or mine costs shot cost / (capacity x
// bullets factor); recharging adds regeneration factor x regeneration x dt / (capacity x bullets
// factor). A mine whose capacity, shot cost or fire rate (with the car's factors) is 0 or less
// is never dropped nor recharged, and a weapon of such a capacity never recharges (one log
// line each); no charge ever divides by zero.
//
// Sounds: "motor_low" loops while the car stands, "motor_med" plays once while it starts,
// "motor_high" loops while it drives; a name the sound table lacks is skipped wherever it is
// used. The engine and flame sounds are shared entries of the sound tables: the newest car holds
// them, and a car that ends while it holds them stops them, so a deleted level does not hum on.
//
// The guns are a component of their own (CPPlayerWeapons, reached by Weapons()); the car runs
// their per-frame steps inside Update and reads nothing of them besides.
//
// Ownership: the car counts its engine sounds and owns its guns' component. The fitting of the
// active car settings (ApplyEquipment) sets the rates, mine and engine; the setters below set
// the same fields one by one (tests, benchmarks).
#pragma once
#include "Sound/NSound.h"
#include "core/PPtr.h"
#include "gamedata/SPPartInfo.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "world/player/PPlayerWeapons.h"

#include <cstdint>
#include <string>
#include <utility>

class CPPlayer : public CPGameObject {
public:
    static constexpr int   kSlots = CPPlayerWeapons::kSlots;   // weapon slots 0, 1, 2; -1 for none
    static constexpr float kStartHealth = 100000.0f;   // until the equipment sets it
    static constexpr float kCriticalHealth = 20.0f;    // "say_critical" when health falls to it
    static constexpr float kHotEngine = 0.8f;    // "engine_temp" when the temperature crosses it
    static constexpr float kHotDrive = 0.4f;     // share of the throttle at temperature 1.0
    enum EPEngineSound { kMotorLow, kMotorMed, kMotorHigh, kEngineSounds };
    static const char* const kEngineSoundNames[kEngineSounds]; // "motor_low", "motor_med", "motor_high"

    // The record at its start values, named "PLAYER"; the engine sounds are fetched by name and
    // "motor_low" starts looping.
    CPPlayer();
    // Stops the engine and flame sounds when this car holds them, then releases what it counts.
    ~CPPlayer() override;

    using CPGameObject::Damage;                  // a hit on the node still reaches the scripts

    // One frame (the global frame delta); nothing for a dead car. The control step is skipped
    // for a car without a rigid body or vehicle controller.
    void Update();
    // Lowers health by amount x the damage coefficient; true while health >= 0. Health below 0
    // becomes 0, and "player_dead" goes to the category "main" once per car.
    bool Damage(float amount);
    // The car's death: sounds stopped, hidden, out of the physics world, "player_death" spawned,
    // "death" to the script "level". Does not look at the dead flag.
    void Kill();

    // The scripts' throttle and steering (SetCarParams): a change between zero and non-zero
    // throttle switches the engine sounds (starting: "motor_med" once, then Update takes over
    // with "motor_high"; stopping: "motor_low" looping). The car is the throttle's one home:
    // Update hands it to the vehicle after the frame's physics, so the wheels drive with it from
    // the next frame's physics on.
    void SetCarParams(float throttle, float steering);
    // The mine trigger (SetMineShot): on only when a mine is fitted and mines are not recharging.
    void SetMineShot(bool on);
    // The level's own write of the throttle (no sound switch).
    void SetThrottle(float throttle) { m_throttle = throttle; }
    // The car's speed over the ground for the scripts (world units a second): the distance it
    // moved in the ground plane between the last two updates, over the current frame delta, in
    // double precision; 0 before it has moved and while the frame delta is 0.
    double GetGroundSpeed() const;

    // --- Weapons (the component, PPlayerWeapons.h) ---
    CPPlayerWeapons&       Weapons() { return m_weapons; }
    const CPPlayerWeapons& Weapons() const { return m_weapons; }
    // The car's operations on its guns that the loader, the level, the scripts and the display
    // call; the component says what they do.
    void SelectWeapon() { m_weapons.SelectWeapon(); }
    void PrevWeapon() { m_weapons.StepWeapon(-1); }
    void NextWeapon() { m_weapons.StepWeapon(+1); }
    void AimWeapon(const Vec3* aimPoint, CPPtr<CPGameObject> target) { m_weapons.AimWeapon(aimPoint, std::move(target)); }
    void SetShot(bool on) { m_weapons.SetShot(on); }
    int   GetCurrentSlot() const { return m_weapons.GetCurrentSlot(); }
    void  SetCurrentSlot(int slot) { m_weapons.SetCurrentSlot(slot); }
    float GetCurrentCharge() const { return m_weapons.GetCurrentCharge(); }
    int   GetWeaponType() const { return m_weapons.GetWeaponType(); }

    // --- Fitting (PPlayerEquipment.cpp) ---
    // Fits the active car settings once per level: the guns' flame sound and laser sight, the
    // two pieces of equipment ("repair", "bullets", "firerate", "damage", "regeneration",
    // "analyzer", "laser"), mine, armour, bumper and engine. Keys the tables lack leave that
    // part unfitted (logged). Always true.
    bool ApplyEquipment();

    // --- Engine ---
    float GetThrottle() const { return m_throttle; }
    float GetSteering() const { return m_steering; }
    float GetEngineTemperature() const { return m_engineTemperature; }
    void  SetEngineTemperature(float t) { m_engineTemperature = t; }
    bool  IsEngineStarting() const { return m_engineStart; }
    const SPEngineInfo& GetEngine() const { return m_engine; }
    void  SetEngine(const SPEngineInfo& engine) { m_engine = engine; }  // copied
    const CPPtr<CNSound>& GetEngineSound(EPEngineSound which) const { return m_engineSounds[which]; }

    // --- Health ---
    float GetHealth() const { return m_health; }
    void  SetHealth(float health) { m_health = health; }
    float GetMaxHealth() const { return m_maxHealth; }
    void  SetMaxHealth(float health) { m_maxHealth = health; }
    bool  IsDead() const { return m_dead; }
    bool  IsDeathReported() const { return m_deathReported; }

    // --- Mine ---
    // Fits the mine as the equipment does: key (also the prototype name of the mine shot) and a
    // copy of its record; full charge, not recharging.
    void FitMine(const std::string& key, const SPMineInfo& mine);
    bool  IsMineFitted() const { return m_mineFitted; }
    const std::string& GetMineKey() const { return m_mineKey; }
    const SPMineInfo&  GetMine() const { return m_mine; }
    float GetMineCharge() const { return m_mineCharge; }
    void  SetMineCharge(float charge) { m_mineCharge = charge; }
    bool  IsMineRecharging() const { return m_mineRecharge; }
    bool  IsMineTriggered() const { return m_mineTrigger; }
    float GetMineReloadTimer() const { return m_mineReloadTimer; }

    // --- Fitted rates ---
    float GetRepairRate() const { return m_repairRate; }             // health per second
    void  SetRepairRate(float rate) { m_repairRate = rate; }
    float GetBulletsFactor() const { return m_bulletsFactor; }       // times every capacity
    void  SetBulletsFactor(float factor) { m_bulletsFactor = factor; }
    float GetFireRateFactor() const { return m_fireRateFactor; }     // times every fire rate
    void  SetFireRateFactor(float factor) { m_fireRateFactor = factor; }
    float GetRegenerationFactor() const { return m_regenerationFactor; }
    void  SetRegenerationFactor(float factor) { m_regenerationFactor = factor; }
    float GetAnalyzerRate() const { return m_analyzerRate; }         // money per second
    void  SetAnalyzerRate(float rate) { m_analyzerRate = rate; }
    float GetBumperValue() const { return m_bumperValue; }

private:
    // Update's steps.
    void TrackGround();
    void HeatEngine(float dt);
    void DriveCar();
    bool UpdateMines(float dt);                  // true: the display needs an update
    void TakeOverEngineSound();
    void EarnMoney(float dt);
    // The mine's capacity x bullets factor and its fire rate x factor, when both are above 0
    // and its shot cost too; false (logged once per car) otherwise.
    bool UsableMine(float& capacity, float& fireRate);
    void DropMine();
    void PlaySound(EPEngineSound which, bool loop);
    void FitEquipment(const std::string& key);
    void StopSound(EPEngineSound which);
    bool HoldsSharedSounds() const;

    float                 m_mineReloadTimer = 0.0f;    // until the next mine may drop (s)
    float                 m_mineCharge = 0.0f;
    float                 m_steering = 0.0f;
    float                 m_throttle = 0.0f;           // its sign is the direction of travel
    bool                  m_mineRecharge = false;      // recharging: no mine is dropped
    float                 m_engineTemperature = 0.0f;  // 0 to 1
    std::string           m_mineKey;                   // also the mine shot's prototype name
    SPMineInfo            m_mine;                      // copy of the fitted mine's record
    bool                  m_mineTrigger = false;
    bool                  m_mineFitted = false;
    SPEngineInfo          m_engine;                    // copy of the fitted engine's record
    CPPtr<CNSound>        m_engineSounds[kEngineSounds];
    bool                  m_engineStart = false;       // "motor_high" follows "motor_med"
    float                 m_health = kStartHealth;
    float                 m_maxHealth = kStartHealth;
    bool                  m_dead = false;
    float                 m_repairRate = 0.0f;
    float                 m_bulletsFactor = 1.0f;
    float                 m_fireRateFactor = 1.0f;
    float                 m_regenerationFactor = 1.0f;
    float                 m_analyzerRate = 0.0f;
    float                 m_bumperValue = 0.0f;
    bool                  m_deathReported = false;     // "player_dead" has been sent
    CPPlayerWeapons       m_weapons;                   // after the fields it reads
    bool                  m_badMineReported = false;   // the mine's numbers were logged
    Vec3                  m_groundAt;                  // the position at the last update
    bool                  m_groundKnown = false;       // m_groundAt has been taken
    double                m_groundStep = 0.0;          // moved in the ground plane since the one before
};
