// PPlayer.h - the player's armed jeep: a scene node named "PLAYER" with its body, controller,
// weapons, mines, engine and health.
//
// Whoever builds the car owns it (the level loader, or a test): it makes the car, copies the
// jeep model into it, gives it a rigid body and a vehicle controller and fits it. The scripts
// drive it: throttle, steering and the engine sounds (SetCarParams), the mine trigger
// (SetMineShot), damage and death (Damage, Kill). The level calls Update once per frame.
//
// Every frame Update heats or cools the engine (a hot engine gives only 0.4 of the throttle),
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
// Ownership: the car counts its weapon node, flares, laser node and drawable, sounds and the
// objects of the flame-hit set. The fitting of the active car settings (ApplyEquipment) sets the
// rates, mine and engine; the setters below set the same fields one by one (tests, benchmarks).
#pragma once
#include "Render/objects/PRenderObject.h"
#include "Render/particles/SPParticle.h"
#include "Sound/NSound.h"
#include "core/PPtr.h"
#include "gamedata/SPPartInfo.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CPPlayer : public CPGameObject {
public:
    static constexpr int   kSlots = 3;           // weapon slots 0, 1, 2; -1 for none
    static constexpr int   kFlares = 4;
    static constexpr int   kNoWeaponType = 9;    // fires nothing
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
    // with "motor_high"; stopping: "motor_low" looping).
    void SetCarParams(float throttle, float steering);
    // The mine trigger (SetMineShot): on only when a mine is fitted and mines are not recharging.
    void SetMineShot(bool on);
    // The level's own write of the throttle (no sound switch).
    void SetThrottle(float throttle) { m_throttle = throttle; }

    // --- Weapons and equipment (PPlayerWeapons.cpp) ---
    // Weapon types by key: 0 "lgun", "mgun", "mgun2x"; 1 "lgun2x"; 2 "hmgun"; 3 "ssrlauncher";
    // 4 "rlauncher"; 5 "plasma"; 6 "shotgun", "autoshotgun"; 7 "gauss"; 8 "firethrower"; 9 any
    // other key, or a key the weapon table lacks (logged): the gun turns and fires nothing.
    static int WeaponTypeOf(const std::string& key);
    // Takes up the weapon of the current slot: the old weapon node hidden, the slot's node shown,
    // a copy of its record, its four flares found and hidden (the first shot shows flare 0);
    // a slot whose charge is below 0 starts recharging. Then aims at the stored aim point.
    // Nothing for a dead car. Nodes the model lacks are skipped with a log line.
    void SelectWeapon();
    // Steps to the previous or next non-empty slot ("change_weapon", or "undo_weapon" when the
    // slot stays; -1 when all three are empty), then SelectWeapon.
    void PrevWeapon() { StepWeapon(-1); }
    void NextWeapon() { StepWeapon(+1); }
    // Turns the gun toward the aim point (the rocket launcher also raised to its lobbing
    // elevation), runs the flame thrower's bursts, spins the heavy gun's barrel, lays the laser
    // beam and fires when the trigger is set and the reload time has passed. Only the target's
    // reference is let go for a dead car. Target null: none (the shot then flies level).
    void AimWeapon(const Vec3* aimPoint, CPPtr<CPGameObject> target);
    // The fire trigger (SetShot): on only with a slot selected and the weapon not recharging;
    // switching it on with the flame thrower brings the next burst at once.
    void SetShot(bool on);
    // The per-frame callback of every flame particle; object is the car that threw it. A flame
    // of a car that is dead or no longer the current level's car does nothing.
    static void FlameParticleHit(IPMMObject* object, SPParticle* particle);
    // Throws one spent cartridge case out of the car's left side.
    void EjectShell();
    // Fits the active car settings once per level: flame sound, laser sight, equipment, mine,
    // armour, bumper and engine. Keys the tables lack leave that part unfitted (logged).
    // Always true.
    bool ApplyEquipment();
    const std::vector<CPPtr<CPGameObject>>& GetFlameHits() const { return m_flameHits; }
    float GetFlameBurstTimer() const { return m_flameBurstTimer; }
    float GetBarrelAngle() const { return m_barrelAngle; }
    const CPPtr<CPGameObject>&   GetLaserNode() const { return m_laserNode; }
    const CPPtr<CPRenderObject>& GetLaserDrawable() const { return m_laserDrawable; }
    const CPPtr<CNSound>&        GetFlameSound() const { return m_flameSound; }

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

    // --- Weapon ---
    int   GetCurrentSlot() const { return m_currentSlot; }
    void  SetCurrentSlot(int slot) { m_currentSlot = slot; }
    // The charge of a slot 0..2 (0 for any other).
    float GetCharge(int slot) const { return IsSlot(slot) ? m_charges[slot] : 0.0f; }
    void  SetCharge(int slot, float charge) { if (IsSlot(slot)) m_charges[slot] = charge; }
    // The current slot's charge; 0 without a slot.
    float GetCurrentCharge() const { return GetCharge(m_currentSlot); }
    const std::string& GetWeaponKey() const { return m_weaponKey; }
    const SPWeaponInfo& GetWeapon() const { return m_weapon; }
    // Takes up a weapon's key and a copy of its record (the selection's part of the record).
    void  SetWeapon(const std::string& key, const SPWeaponInfo& weapon) { m_weaponKey = key; m_weapon = weapon; }
    int   GetWeaponType() const { return m_weaponType; }
    bool  IsWeaponRecharging() const { return m_weaponRecharge; }
    void  SetWeaponRecharging(bool recharging) { m_weaponRecharge = recharging; }
    bool  IsWeaponTriggered() const { return m_weaponTrigger; }
    float GetWeaponReloadTimer() const { return m_weaponReloadTimer; }
    const CPPtr<CPGameObject>& GetWeaponNode() const { return m_weaponNode; }
    void  SetWeaponNode(CPPtr<CPGameObject> node) { m_weaponNode = node; }
    const Vec3& GetAimPoint() const { return m_aimPoint; }
    // The muzzle flare nodes of the weapon, the one shown last and how long it stays.
    const CPPtr<CPGameObject>& GetFlare(int i) const { return m_flares[i]; }
    void  SetFlare(int i, CPPtr<CPGameObject> node) { m_flares[i] = node; }
    int   GetFlareIndex() const { return m_flareIndex; }
    bool  IsFlareShown() const { return m_flareShown; }
    // Shows flare i for seconds (what a shot does to its flare).
    void  ShowFlare(int i, float seconds);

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
    bool  HasLaser() const { return m_laser; }

private:
    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }
    // Update's steps.
    void HeatEngine(float dt);
    void DriveCar();
    bool UpdateMines(float dt);                  // true: the display needs an update
    bool RechargeWeapon(float dt);               // true: the slot was recharged
    void PutOutFlare(float dt);
    void TakeOverEngineSound();
    void EarnMoney(float dt);
    // The mine's capacity x bullets factor and its fire rate x factor, when both are above 0
    // and its shot cost too; false (logged once per car) otherwise.
    bool UsableMine(float& capacity, float& fireRate);
    void DropMine();
    void PlaySound(EPEngineSound which, bool loop);
    // The weapons' steps (PPlayerWeapons.cpp).
    void StepWeapon(int step);
    void FindFlares();
    void FlameBursts(float dt);
    void SpinBarrel(float dt);
    void TurnGun(Vec3& d, const CPPtr<CPGameObject>& target, float& elevation);
    void DrawLaser(const Vec3& d);
    void Fire(const Vec3& d, float elevation);
    bool UsableWeapon(float& capacity, float& fireRate);
    void Shoot(const Vec3& position, const Vec3& dir, float elevation);
    void Spread(const char* name, const Vec3& position, const Vec3& dir, const Vec3& axis, float tilt);
    void ThrowFlame(const Vec3& position, const Vec3& dir);
    void AddFlameHit(CPPtr<CPGameObject> object);
    void MakeLaser();
    void FitEquipment(const std::string& key);
    void StopSound(EPEngineSound which);
    bool HoldsSharedSounds() const;

    float                 m_flameBurstTimer = 0.0f;    // to the flame thrower's next burst (s)
    float                 m_mineReloadTimer = 0.0f;    // until the next mine may drop (s)
    float                 m_mineCharge = 0.0f;
    float                 m_barrelAngle = 0.0f;        // heavy machine gun's barrel spin (rad)
    float                 m_steering = 0.0f;
    float                 m_throttle = 0.0f;           // its sign is the direction of travel
    int                   m_currentSlot = 0;
    std::string           m_weaponKey;                 // also the name of the weapon's node
    bool                  m_weaponRecharge = false;    // recharging: the weapon does not fire
    bool                  m_mineRecharge = false;      // recharging: no mine is dropped
    float                 m_engineTemperature = 0.0f;  // 0 to 1
    CPPtr<CPGameObject>   m_weaponNode;
    CPPtr<CPGameObject>   m_flares[kFlares];
    int                   m_flareIndex = 0;            // the flare shown last
    std::string           m_mineKey;                   // also the mine shot's prototype name
    float                 m_flareTimer = 0.0f;         // the shown flare's time left (s)
    bool                  m_flareShown = false;
    Vec3                  m_aimPoint;                  // the last aim point
    float                 m_charges[kSlots] = {1.0f, 1.0f, 1.0f};
    SPWeaponInfo          m_weapon;                    // copy of the selected weapon's record
    SPMineInfo            m_mine;                      // copy of the fitted mine's record
    bool                  m_mineTrigger = false;
    bool                  m_mineFitted = false;
    bool                  m_weaponTrigger = false;
    int                   m_weaponType = kNoWeaponType;
    float                 m_weaponReloadTimer = 0.0f;  // until the weapon may fire again (s)
    SPEngineInfo          m_engine;                    // copy of the fitted engine's record
    CPPtr<CNSound>        m_engineSounds[kEngineSounds];
    CPPtr<CNSound>        m_flameSound;                // "fire_gun_flame.wav"
    bool                  m_engineStart = false;       // "motor_high" follows "motor_med"
    float                 m_health = kStartHealth;
    float                 m_maxHealth = kStartHealth;
    bool                  m_dead = false;
    std::vector<CPPtr<CPGameObject>> m_flameHits;      // touched by flames since the last burst
    float                 m_repairRate = 0.0f;
    float                 m_bulletsFactor = 1.0f;
    float                 m_fireRateFactor = 1.0f;
    float                 m_regenerationFactor = 1.0f;
    float                 m_analyzerRate = 0.0f;
    bool                  m_laser = false;             // the laser sight is fitted
    float                 m_bumperValue = 0.0f;
    CPPtr<CPGameObject>   m_laserNode;                 // "laser"
    CPPtr<CPRenderObject> m_laserDrawable;
    bool                  m_deathReported = false;     // "player_dead" has been sent
    bool                  m_badMineReported = false;   // the mine's numbers were logged
    std::string           m_badWeaponReported;         // the weapon key whose capacity was logged
    std::string           m_badShotReported;           // the weapon key whose numbers stop its shots
    float                 m_shotSpeed = 0.0f;          // the car's speed handed to the shots
};
