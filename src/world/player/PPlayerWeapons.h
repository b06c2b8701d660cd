// PPlayerWeapons.h - the player's guns, a component of the car (CPPlayer owns one): three weapon
// slots with a charge each, the selected weapon (its key, record, kind row, model node and four
// muzzle flares), the aim, the trigger and reload, the heavy gun's barrel, the flame thrower's
// bursts and the laser sight.
//
// What a weapon fires comes from its kind row (SPWeaponKind.h). A trigger pull fires when the
// weapon is not recharging and its reload time has passed: the next flare shows for 0.1 s, the
// shots start at it, and the slot's charge pays shot cost / (capacity x bullets factor); when
// the rest cannot pay another shot the slot recharges (Recharge, once a frame from the car)
// until it is full. A weapon whose capacity or fire rate (with the car's factors) is 0 or less,
// or whose shot cost is negative, does not fire (one log line per key); a shot cost of 0 is free.
//
// Ownership: the component counts the weapon node, the flares, the laser node and drawable, the
// flame sound and the objects of the flame-hit set; it knows its car by reference (the car owns
// it, so it never outlives the car). The car's factors (bullets, fire rate, regeneration) are
// read from the car when used.
#pragma once
#include "Render/objects/PRenderObject.h"
#include "Render/particles/SPParticle.h"
#include "Sound/NSound.h"
#include "core/PPtr.h"
#include "gamedata/SPPartInfo.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "world/player/SPWeaponKind.h"

#include <string>
#include <vector>

class CPPlayer;

class CPPlayerWeapons {
public:
    static constexpr int kSlots = 3;             // weapon slots 0, 1, 2; -1 for none
    static constexpr int kFlares = 4;
    static constexpr int kNoWeaponType = SPWeaponKind::kNoWeapon;

    explicit CPPlayerWeapons(CPPlayer& car);
    ~CPPlayerWeapons();                          // releases what it counts
    CPPlayerWeapons(const CPPlayerWeapons&) = delete;
    CPPlayerWeapons& operator=(const CPPlayerWeapons&) = delete;

    // --- Choosing ---
    // Takes up the weapon of the current slot: the old weapon node hidden, the slot's node shown,
    // a copy of its record and its kind row, its four flares found and hidden (the first shot
    // shows flare 0); a slot whose charge is below 0 starts recharging. Then aims at the stored
    // aim point. Nothing for a dead car. Nodes the model lacks are skipped with a log line; a key
    // the weapon table lacks gives the kind that fires nothing (logged).
    void SelectWeapon();
    // Steps by -1 or +1 to the previous or next non-empty slot ("change_weapon", or
    // "undo_weapon" when the slot stays; -1 when all three are empty), then SelectWeapon.
    void StepWeapon(int step);

    // --- Aiming and firing ---
    // Turns the gun toward the aim point (a lobbed kind also raised to its elevation), runs the
    // flame thrower's bursts, spins the barrel, lays the laser beam and fires when the trigger is
    // set and the reload time has passed. Only the target's reference is let go for a dead car.
    // Target null: none (the shot then flies level).
    void AimWeapon(const Vec3* aimPoint, CPPtr<CPGameObject> target);
    // The fire trigger: on only with a slot selected and the weapon not recharging; switching it
    // on with the flame thrower brings the next burst at once.
    void SetShot(bool on);
    // The per-frame callback of every flame particle; object is the car that threw it. A flame
    // of a car that is dead or no longer the current level's car does nothing.
    static void FlameParticleHit(IPMMObject* object, SPParticle* particle);
    // Throws one spent cartridge case out of the car's left side.
    void EjectShell();

    // --- The car's frame (CPPlayer::Update) ---
    void CountDownReload(float dt) { m_reloadTimer -= dt; }   // without lower bound
    // While recharging: the selected slot regains its charge until full; true when it did (the
    // display needs an update). A slot of -1 or a full one ends the recharge.
    bool Recharge(float dt);
    // The shown flare goes out when its time is up.
    void PutOutFlare(float dt);

    // --- Fitting (CPPlayer::ApplyEquipment) ---
    // The flame sound and a new, hidden laser sight; the laser not fitted.
    void PrepareFitting();
    // Fits the laser sight: shown from now on.
    void FitLaser();
    bool HasLaser() const { return m_laser; }

    int   GetCurrentSlot() const { return m_currentSlot; }
    void  SetCurrentSlot(int slot) { m_currentSlot = slot; }
    // The charge of a slot 0..2 (0 for any other).
    float GetCharge(int slot) const { return IsSlot(slot) ? m_charges[slot] : 0.0f; }
    void  SetCharge(int slot, float charge) { if (IsSlot(slot)) m_charges[slot] = charge; }
    // The current slot's charge; 0 without a slot.
    float GetCurrentCharge() const { return GetCharge(m_currentSlot); }
    const std::string&  GetWeaponKey() const { return m_weaponKey; }
    const SPWeaponInfo& GetWeapon() const { return m_weapon; }
    // Takes up a weapon's key and a copy of its record (the selection's part of the record).
    void  SetWeapon(const std::string& key, const SPWeaponInfo& weapon) { m_weaponKey = key; m_weapon = weapon; }
    const SPWeaponKind& GetKind() const { return *m_kind; }
    int   GetWeaponType() const { return m_kind->type; }
    bool  IsWeaponRecharging() const { return m_recharge; }
    void  SetWeaponRecharging(bool recharging) { m_recharge = recharging; }
    bool  IsWeaponTriggered() const { return m_trigger; }
    float GetWeaponReloadTimer() const { return m_reloadTimer; }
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
    const std::vector<CPPtr<CPGameObject>>& GetFlameHits() const { return m_flameHits; }
    float GetFlameBurstTimer() const { return m_flameBurstTimer; }
    float GetBarrelAngle() const { return m_barrelAngle; }
    const CPPtr<CPGameObject>&   GetLaserNode() const { return m_laserNode; }
    const CPPtr<CPRenderObject>& GetLaserDrawable() const { return m_laserDrawable; }
    const CPPtr<CNSound>&        GetFlameSound() const { return m_flameSound; }

private:
    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlots; }
    void FindFlares();
    void FlameBursts(float dt);
    void SpinBarrel(float dt);
    void TurnGun(Vec3& d, const CPPtr<CPGameObject>& target, float& elevation);
    void DrawLaser(const Vec3& d);
    void Fire(const Vec3& d, float elevation);
    bool UsableWeapon(float& capacity, float& fireRate);
    Vec3 ShownFlarePosition() const;
    void Shoot(const Vec3& position, const Vec3& dir, float elevation);
    void Spread(const Vec3& position, const Vec3& aim, const float* speed);
    void ThrowFlame(const Vec3& position, const Vec3& dir);
    void AddFlameHit(CPPtr<CPGameObject> object);
    void MakeLaser();

    CPPlayer&             m_car;
    float                 m_flameBurstTimer = 0.0f;    // to the flame thrower's next burst (s)
    float                 m_barrelAngle = 0.0f;        // the barrel's spin (rad)
    int                   m_currentSlot = 0;
    std::string           m_weaponKey;                 // also the name of the weapon's node
    bool                  m_recharge = false;          // recharging: the weapon does not fire
    CPPtr<CPGameObject>   m_weaponNode;
    CPPtr<CPGameObject>   m_flares[kFlares];
    int                   m_flareIndex = 0;            // the flare shown last
    float                 m_flareTimer = 0.0f;         // the shown flare's time left (s)
    bool                  m_flareShown = false;
    Vec3                  m_aimPoint;                  // the last aim point
    float                 m_charges[kSlots] = {1.0f, 1.0f, 1.0f};
    SPWeaponInfo          m_weapon;                    // copy of the selected weapon's record
    const SPWeaponKind*   m_kind = &SPWeaponKind::None();
    bool                  m_trigger = false;
    float                 m_reloadTimer = 0.0f;        // until the weapon may fire again (s)
    CPPtr<CNSound>        m_flameSound;                // "fire_gun_flame.wav"
    std::vector<CPPtr<CPGameObject>> m_flameHits;      // touched by flames since the last burst
    bool                  m_laser = false;             // the laser sight is fitted
    CPPtr<CPGameObject>   m_laserNode;                 // "laser"
    CPPtr<CPRenderObject> m_laserDrawable;
    std::string           m_badWeaponReported;         // the weapon key whose capacity was logged
    std::string           m_badShotReported;           // the weapon key whose numbers stop its shots
};
