// PPlayerWeapons.cpp - the car's weapons and equipment: choosing a slot, turning the gun,
// firing every weapon type through the weapons system, muzzle flares, cartridge cases, the
// flame thrower's bursts, the laser sight and the fitting of the active car settings.
#include "world/player/PPlayer.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PDamageFactor.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayerHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using player::Send;
using player::SpawnShot;
using player::ToWorldPoint;
using player::ToWorldVector;

namespace {

// Every error line in this file is logged under the player tag.
constexpr EPLogTag kLog = EPLogTag::Player;

// A flare shown by Fire stays visible this long.
const float kFlareTime = 0.1f;                   // a muzzle flare shows this long
const float kFlameBurst = 0.2f;                  // seconds between flame bursts
const float kBarrelSpin = 10.5f;                 // the heavy gun's barrel, radians per second
// With speed 17 the furthest the lobbed rocket reaches is 289 / 9.8, about 29.5 units.
const float kGravity = 9.8f;                     // the lobbing rocket's figures: speed 17 under
const float kRocketSpeedSquared = 289.0f;        // gravity 9.8
const float kSpread = 0.1f;                      // the heavy gun's pellets off the aim (rad)
const float kShotgunSpread = 0.4f;
const float kShotgunDip = -0.2f;                 // the shotgun aims slightly down
const float kFlameSpeed = 25.0f;
const float kFlameJitter = 0.1f;
const float kLaserLength = 30.0f;
const float kLaserHalfWidth = 0.05f;
const int   kLaserLayer = 23;

const char kFlameSoundFile[] = "fire_gun_flame.wav";
const char kLaserEffect[] = "trasser.fx";
const char kLaserTexture[] = "lazer.tga";

// Maps a weapon key to the type number that Shoot switches on.
struct SPWeaponKey {
    const char* key;
    int         type;
};
// Several keys share a type: "lgun", "mgun" and "mgun2x" all fire as type 0, and "shotgun" and
// "autoshotgun" both fire as type 6.
const SPWeaponKey kWeaponKeys[] = {
    {"lgun", 0},        {"mgun", 0},         {"mgun2x", 0},  {"lgun2x", 1},  {"hmgun", 2},
    {"ssrlauncher", 3}, {"rlauncher", 4},    {"plasma", 5},  {"shotgun", 6}, {"autoshotgun", 6},
    {"gauss", 7},       {"firethrower", 8},
};

// The shots of the types that spawn one.
const char kTracer[] = "trasser11";
const char kHeavyTracer[] = "trasser12";
const char kPellet[] = "trasser13";

// U(a, b) with the project generator.
float Uniform(float a, float b)
{
    // Scales the generator's fraction onto a to b; with a fraction of 0.5, U(0.8, 1.1) gives 0.95.
    return a + (b - a) * float(Rand()) / float(kRandMax);
}

const std::string& SlotName(const SPCarSettings& settings, int slot)
{
    // Slot 0 maps to weapon1 and slot 1 to weapon2; any other value, including -1, maps to
    // weapon3.
    return slot == 0 ? settings.weapon1 : slot == 1 ? settings.weapon2 : settings.weapon3;
}

// The active car settings (empty ones without game data).
const SPCarSettings& ActiveSettings()
{
    static const SPCarSettings none;
    const CPGameData* data = CPGameData::GetInstance();
    return data ? data->GetRealCarSettings() : none;
}

void PlayOnce(const CPPtr<CNSound>& sound)
{
    if (!sound)
        return;
    // A sound that is already playing is restarted from its beginning instead of being left to
    // finish.
    if (sound->IsPlaying()) {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
}

Vec3 Translation(const D3DXMATRIX& m)
{
    // Row-vector D3DX matrices keep the translation in their fourth row.
    return Vec3(m._41, m._42, m._43);
}

// The row-vector matrix that turns (0, 1, 0) onto a unit direction: about axis by acos(dir.y).
D3DXMATRIX TurnFromY(const Vec3& axis, float dirY)
{
    D3DXMATRIX r;
    const D3DXVECTOR3 a = axis;
    // The clamp keeps acos defined when rounding pushes dirY just past ±1. With dirY = 0 the turn
    // is pi / 2; with dirY = 1 there is no turn.
    D3DXMatrixRotationAxis(&r, &a, std::acos(std::clamp(dirY, -1.0f, 1.0f)));
    return r;
}

} // namespace

// Unknown keys give kNoWeaponType, which Shoot fires as nothing.
int CPPlayer::WeaponTypeOf(const std::string& key)
{
    for (const SPWeaponKey& entry : kWeaponKeys)
        if (key == entry.key)
            return entry.type;
    return kNoWeaponType;
}

// --- Choosing ---

void CPPlayer::SelectWeapon()
{
    if (m_dead)
        return;
    // The previous gun is hidden before the new one is looked up, so the hidden gun stays hidden
    // even when the new slot has no node.
    if (m_weaponNode)
        m_weaponNode->SetVisible(false);
    if (!IsSlot(m_currentSlot)) {
        m_weaponNode.Reset();
    } else {
        // The gun's child node carries the same name as its settings key.
        m_weaponKey = SlotName(ActiveSettings(), m_currentSlot);
        m_weaponNode = FindChild(m_weaponKey);
        if (m_weaponNode)
            m_weaponNode->SetVisible(true);
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: the car has no node '%s' for its weapon", GetLogTagName(kLog), m_weaponKey.c_str());
        const CPGameData* data = CPGameData::GetInstance();
        const SPWeaponInfo* record = data ? data->GetWeapons().Find(m_weaponKey) : nullptr;
        // A key missing from the weapon table gets a default record and no weapon type.
        m_weapon = record ? *record : SPWeaponInfo();
        FindFlares();
        // Fire advances the flare index before showing a flare, so (3 + 1) % 4 shows flare 0
        // first.
        m_flareIndex = kFlares - 1;              // the first shot shows flare 0
        m_flareShown = false;
        m_weaponType = record ? WeaponTypeOf(m_weaponKey) : kNoWeaponType;
        if (!record)
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: weapon '%s' is not in the weapon table; it fires nothing", GetLogTagName(kLog),
                            m_weaponKey.c_str());
        if (m_weaponType == 2 && m_weaponNode && !m_weaponNode->GetChild("stvol"))
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: the gun '%s' has no barrel 'stvol'; it does not spin", GetLogTagName(kLog), m_weaponKey.c_str());
        // A slot left with a negative charge goes straight into recharging.
        if (m_charges[m_currentSlot] < 0.0f)
            m_weaponRecharge = true;
    }
    // Re-aims at the stored aim point without a target, so the newly chosen gun turns at once.
    const Vec3 aim = m_aimPoint;
    AimWeapon(&aim, CPPtr<CPGameObject>());
}

void CPPlayer::FindFlares()
{
    static const char* const kSuffixes[kFlares] = {"", "_01", "_02", "_03"};
    // For the key "mgun" the flares are "flare_mgun", "flare_mgun_01", "flare_mgun_02" and
    // "flare_mgun_03"; each one found starts hidden.
    const std::string base = "flare_" + m_weaponKey;
    for (int i = 0; i < kFlares; ++i) {
        m_flares[i] = FindChild(base + kSuffixes[i]);
        if (m_flares[i])
            m_flares[i]->SetVisible(false);
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: the car has no muzzle flare '%s%s'", GetLogTagName(kLog), base.c_str(), kSuffixes[i]);
    }
}

void CPPlayer::StepWeapon(int step)
{
    const SPCarSettings& settings = ActiveSettings();
    const int old = m_currentSlot;
    bool any = false;
    for (int i = 0; i < kSlots; ++i)
        any = any || !SlotName(settings, i).empty();
    // When no slot holds a weapon, -1 selects none.
    if (!any) {
        m_currentSlot = -1;
    } else {
        // With no slot selected, stepping starts from the far end: forward from 2 lands on 0, and
        // backward from 0 lands on (0 - 1 + 3) % 3 = 2.
        int slot = IsSlot(m_currentSlot) ? m_currentSlot : (step > 0 ? kSlots - 1 : 0);
        // Adding kSlots keeps the remainder non-negative for a step of -1. The loop ends because
        // at least one slot is non-empty. Example: only slots 0 and 2 filled, current slot 0, step
        // +1: slot 1 is empty, so it lands on 2.
        do
            slot = (slot + step + kSlots) % kSlots;
        while (SlotName(settings, slot).empty());
        m_currentSlot = slot;
    }
    if (CNAudio* audio = CNAudio::GetInstance())
        PlayOnce(audio->GetSoundByName(m_currentSlot == old ? "undo_weapon" : "change_weapon"));
    SelectWeapon();
}

void CPPlayer::SetShot(bool on)
{
    // The trigger is held only while a slot is selected and the weapon is not recharging.
    m_weaponTrigger = on && m_currentSlot != -1 && !m_weaponRecharge;
    // A zeroed timer makes the next FlameBursts call burst at once.
    if (m_weaponTrigger && m_weaponType == 8)
        m_flameBurstTimer = 0.0f;
}

// --- Aiming and firing ---

void CPPlayer::AimWeapon(const Vec3* aimPoint, CPPtr<CPGameObject> target)
{
    if (m_dead)
        return;
    // The aim point is stored even when there is no gun to turn.
    if (aimPoint)
        m_aimPoint = *aimPoint;
    if (!m_weaponNode)
        return;
    const float dt = g_frameDelta;
    // Flame bursts run each frame whether or not the trigger is held, so the hits gathered by
    // particles still in flight keep doing damage.
    if (m_weaponType == 8)
        FlameBursts(dt);
    if (m_weaponType == 2 && m_weaponTrigger)
        SpinBarrel(dt);
    Vec3 d;
    float elevation = 0.0f;
    TurnGun(d, target, elevation);
    if (m_laser)
        DrawLaser(d);
    // A shot needs a held trigger, no recharge and a reload timer below 0.
    if (!m_weaponRecharge && m_weaponTrigger && m_weaponReloadTimer < 0.0f)
        Fire(d, elevation);
}

// Every frame of the flame thrower: a burst every 0.2 s hurts and sets alight what the flames
// touched since the last one; the set is emptied at every call.
void CPPlayer::FlameBursts(float dt)
{
    m_flameBurstTimer -= dt;
    // A long frame catches up several bursts. Example: timer 0.1 and dt 0.5 give -0.4, then -0.2,
    // then 0.0, so three bursts fire over the same set before the timer ends at 0.2.
    while (m_flameBurstTimer <= 0.0f) {
        for (const CPPtr<CPGameObject>& object : m_flameHits) {
            const Vec3 position = object->GetPosition();
            const Vec3 direction = position - GetPosition();
            object->Damage(&position, &direction, m_weapon.damage, 0, false, 0);
            object->AddFlame(1.0f);
        }
        m_flameBurstTimer += kFlameBurst;
    }
    // The set is emptied even when no burst fired, so only hits made since the previous frame
    // count toward a burst.
    m_flameHits.clear();
}

void CPPlayer::SpinBarrel(float dt)
{
    // The angle keeps growing while the trigger is held; the barrel turns about its own y axis at
    // 10.5 rad/s.
    m_barrelAngle += dt * kBarrelSpin;
    CPPtr<CPGameObject> barrel = m_weaponNode->GetChild("stvol");
    if (!barrel)
        return;
    D3DXQUATERNION q;
    const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
    D3DXQuaternionRotationAxis(&q, &axis, m_barrelAngle);
    barrel->SetRotation(q);                      // marks its matrices stale and turns its body
}

// Turns the gun about z toward the aim point (the rocket launcher also up by its elevation);
// d becomes the aim from the gun, level (z = 0) unless the target has a body.
void CPPlayer::TurnGun(Vec3& d, const CPPtr<CPGameObject>& target, float& elevation)
{
    const CPPhysicData* targetData = CPPhysicData::Of(target.Get());
    const bool hasBody = targetData && targetData->GetRigidBody();
    const D3DXMATRIX& world = GetWorldMatrix();
    // m is the gun's position in the world. f3 is the car's forward direction, which is local -y.
    const Vec3 m = ToWorldPoint(m_weaponNode->GetPosition(), world);
    const Vec3 f3 = ToWorldVector(Vec3(0.0f, -1.0f, 0.0f), world);
    d = m_aimPoint - m;
    // Against a target with a rigid body, the aim height is the centre of the target's bounds.
    if (hasBody)
        d.z = target->GetBounds().GetCentre().z - m.z;
    const Vec3 u = Vec3(d.x, d.y, 0.0f).normalize();
    const Vec3 f = Vec3(f3.x, f3.y, 0.0f).normalize();
    float a = 0.0f, sigma = 1.0f;
    if (u != Vec3() && f != Vec3()) {            // a gun at its aim point or a car on its nose: straight
        const float c = u.dot(f);
        // s is the z of the 2D cross product and picks the turn's sign. Example: f = (0, -1), u =
        // (1, 0) gives c = 0, a = pi / 2, s = -1, so the turn is +pi / 2 about z.
        const float s = u.x * f.y - u.y * f.x;
        a = std::acos(std::clamp(c, -1.0f, 1.0f));
        sigma = s > 0.0f ? -1.0f : 1.0f;
    }
    D3DXQUATERNION q;
    if (m_weaponType == 4) {
        const float h = std::sqrt(d.x * d.x + d.y * d.y);
        // This is the range formula h = v² sin(2θ) / g solved for the high lob. Example: h = 14.45
        // gives 0.49, asin ≈ 0.512, elevation ≈ 1.571 - 0.256 ≈ 1.315 rad. Beyond about 29.5 units
        // the value clamps to 1 and the elevation is pi / 4.
        const float v = std::min(1.0f, kGravity * h / kRocketSpeedSquared);
        elevation = radians::kPi / 2.0f - std::asin(v) / 2.0f;
        D3DXMATRIX rx, rz, r;
        D3DXMatrixRotationX(&rx, -elevation);
        D3DXMatrixRotationZ(&rz, sigma * a);
        // Row vectors take the pitch about x first, then the turn about z.
        D3DXMatrixMultiply(&r, &rx, &rz);
        D3DXQuaternionRotationMatrix(&q, &r);
    } else {
        D3DXQuaternionRotationYawPitchRoll(&q, 0.0f, 0.0f, sigma * a);
    }
    m_weaponNode->SetRotation(q);
    m_weaponNode->UpdateMatrices();
    // The aim returned for shots and the laser is level unless the target has a body.
    if (!hasBody)
        d.z = 0.0f;

}

// A flat beam 30 long and 0.1 wide from the shown flare along the level aim, facing the camera.
void CPPlayer::DrawLaser(const Vec3& d)
{
    if (!m_laserNode || !m_laserDrawable)
        return;
    std::vector<SPVertex>& v = m_laserDrawable->GetDrawnVertices();
    if (v.size() < 4)
        return;
    const CPPtr<CPGameObject>& flare = m_flares[m_flareIndex];
    // The beam starts at the flare Fire showed last, or at the gun when that flare is missing.
    const Vec3 p = flare ? Translation(flare->GetWorldMatrix()) : ToWorldPoint(m_weaponNode->GetPosition(), GetWorldMatrix());
    const Vec3 g = Vec3(d.x, d.y, 0.0f).normalize();
    const Vec3 e = p + g * kLaserLength;
    Vec3 eye = p + Vec3(0.0f, 0.0f, 1.0f);       // seen from above without a camera
    const CPLevel* level = CPLevel::GetInstance();
    if (level && level->GetCamera() && level->GetCamera()->GetRenderCamera())
        eye = level->GetCamera()->GetRenderCamera()->GetEye();
    // n is perpendicular to both the beam and the line to the eye, so the 0.1-wide strip faces the
    // camera.
    const Vec3 n = (e - p).cross(eye - p).normalize() * kLaserHalfWidth;
    // The corner order matches the UVs and the two triangles set up by MakeLaser.
    const Vec3 corners[4] = {p + n, e + n, e - n, p - n};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].z = corners[i].z;
    }
    // The vertices are written in place; the beam is queued for drawing only on frames when
    // AimWeapon reaches it.
    m_laserNode->ClearVertexRefresh();
    if (CPRender* render = CPRender::GetInstance())
        if (CPPtr<CPRenderBlock> block = render->GetRenderBlock())
            block->AddObjectTree(m_laserNode.Get());
}

// The weapon's capacity (with the bullets factor) and fire rate (with its factor), when both are
// above 0 and the shot cost is not negative (0: the weapon fires for free); false (logged once
// per key) otherwise.
bool CPPlayer::UsableWeapon(float& capacity, float& fireRate)
{
    capacity = float(m_weapon.capacity) * m_bulletsFactor;
    fireRate = m_fireRateFactor * m_weapon.fireRate;
    if (capacity > 0.0f && fireRate > 0.0f && m_weapon.shotCost >= 0)
        return true;
    // The log line is written once per weapon key; a different key re-enables it.
    if (m_badShotReported != m_weaponKey)
        GetLog().Printf(EPLogLevel::Error, kLog, "%s: weapon '%s' has capacity %g, shot cost %d and fire rate %g; it does not fire",
                        GetLogTagName(kLog), m_weaponKey.c_str(), double(capacity), m_weapon.shotCost, double(fireRate));
    m_badShotReported = m_weaponKey;
    return false;
}

void CPPlayer::Fire(const Vec3& d, float elevation)
{
    float capacity = 0.0f, fireRate = 0.0f;
    if (!IsSlot(m_currentSlot) || !UsableWeapon(capacity, fireRate))
        return;
    // Example: capacity 50 with bullets factor 1.2 gives 60; a shot cost of 2 then takes 2 / 60 ≈
    // 0.033 of a full charge.
    const float cost = float(m_weapon.shotCost) / capacity;
    float& charge = m_charges[m_currentSlot];
    const float rest = charge - cost;
    if (charge >= cost) {
        if (m_flares[m_flareIndex])
            m_flares[m_flareIndex]->SetVisible(false);
        // The old flare is hidden and the next of the four is shown for 0.1 s.
        ShowFlare((m_flareIndex + 1) % kFlares, kFlareTime);
        const CPPtr<CPGameObject>& flare = m_flares[m_flareIndex];
        const Vec3 p = flare ? Translation(flare->GetWorldMatrix())
                             : ToWorldPoint(m_weaponNode->GetPosition(), GetWorldMatrix());
        const CPCar* car = CPCar::Of(this);
        // The car's own speed goes with each shot spawned below.
        m_shotSpeed = car ? car->GetSpeed() : 0.0f;
        Shoot(p, d.normalize(), elevation);
        // A typeless gun flashes but spends no charge and sets no reload time.
        if (m_weaponType != kNoWeaponType) {
            // Example: a fire rate of 5 (after the factor) allows the next shot 0.2 s later.
            m_weaponReloadTimer = 1.0f / fireRate;
            charge = rest;
        }
    }
    // Example: charge 0.05 with cost 0.033 fires, leaving 0.017; that is less than one more shot,
    // so recharging starts.
    if (rest < cost)
        m_weaponRecharge = true;
    // The interface update is sent even when the charge was too low to fire.
    Send("gamemenu", "update_game_interface");
}

void CPPlayer::Shoot(const Vec3& p, const Vec3& dir, float elevation)
{
    const float damage = m_weapon.damage;
    switch (m_weaponType) {
    case 0:
    case 1:
        SpawnShot(kTracer, p, dir, damage, m_weaponNode, &m_shotSpeed);
        EjectShell();
        break;
    case 2:
        for (int i = 0; i < 2; ++i)
            Spread(kHeavyTracer, p, dir, Vec3(dir.z, 0.0f, -dir.x), kSpread);
        EjectShell();
        break;
    case 3:
        SpawnShot("srocket1", p, dir, damage, m_weaponNode, &m_shotSpeed);
        break;
    case 4:
        // The z component carries the elevation angle from TurnGun in place of the aim's height.
        SpawnShot("rocket1", p, Vec3(dir.x, dir.y, elevation), damage, m_weaponNode, &m_shotSpeed);
        break;
    case 5:
        // Unlike the other types, this passes the zero point and local -y with the current flare
        // as the node, instead of the world point p with the gun.
        SpawnShot("plazma", Vec3(), Vec3(0.0f, -1.0f, 0.0f), damage, m_flares[m_flareIndex], &m_shotSpeed);
        break;
    case 6: {
        const Vec3 dipped(dir.x, dir.y, kShotgunDip);   // not normalised again
        // The shotgun spawns one pellet, each with a case, for every unit of shot cost.
        for (int i = 0; i < m_weapon.shotCost; ++i) {
            Spread(kPellet, p, dipped, Vec3(kShotgunDip, 0.0f, -dipped.x), kShotgunSpread);
            EjectShell();
        }
        break;
    }
    case 7:
        SpawnShot("gauss1", p, dir, damage, m_weaponNode, &m_shotSpeed);
        break;
    case 8:
        ThrowFlame(p, dir);
        break;
    default:
        break;                                   // a gun without a shot only flashes
    }
}

// One shot in a random direction within tilt of dir: (0, 1, 0) tilted by r1 = U(0, tilt),
// turned by r2 = U(0, 2 pi) about y, then turned onto dir.
void CPPlayer::Spread(const char* name, const Vec3& p, const Vec3& dir, const Vec3& axis, float tilt)
{
    // Row vectors apply the random tilt first and then the turn onto dir. With tilt 0.1, each shot
    // leaves within 0.1 rad of the turned axis.
    const D3DXMATRIX r = TurnFromY(axis, dir.y);
    const float r1 = Uniform(0.0f, tilt);
    const float r2 = Uniform(0.0f, 2.0f * radians::kPi);
    D3DXMATRIX random, m;
    D3DXMatrixRotationYawPitchRoll(&random, r2, 0.0f, r1);
    D3DXMatrixMultiply(&m, &random, &r);
    const Vec3 direction = ToWorldVector(Vec3(0.0f, 1.0f, 0.0f), m);
    SpawnShot(name, p, direction, m_weapon.damage, m_weaponNode, &m_shotSpeed);
}

void CPPlayer::ThrowFlame(const Vec3& p, const Vec3& dir)
{
    // Each axis is jittered independently by up to ±0.1 rad.
    const float roll = Uniform(-kFlameJitter, kFlameJitter);
    const float pitch = Uniform(-kFlameJitter, kFlameJitter);
    const float yaw = Uniform(-kFlameJitter, kFlameJitter);
    D3DXMATRIX jitter;
    D3DXMatrixRotationYawPitchRoll(&jitter, yaw, pitch, roll);
    const Vec3 forward = ToWorldVector(Vec3(0.0f, -1.0f, 0.0f), GetWorldMatrix());
    const CPLevel* level = CPLevel::GetInstance();
    const float speed = level ? level->GetCarSpeed() : 0.0f;
    SPParticleDesc desc;
    desc.type = "firethrower";
    desc.position = p;
    // The flame moves at 25 along the jittered aim plus the level's car speed along the car's
    // forward axis. That speed is reversed when the throttle is not positive.
    desc.velocity = ToWorldVector(dir, jitter) * kFlameSpeed + forward * (m_throttle > 0.0f ? speed : -speed);
    desc.life = Uniform(0.8f, 1.1f);
    // The callback receives this car, so FlameParticleHit can check that the car is still the
    // level's live player.
    desc.callback = &CPPlayer::FlameParticleHit;
    desc.callbackObject = CPPtr<IPMMObject>(this);
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance())
        particles->AddParticle(desc);
    if (m_flameSound)
        m_flameSound->Play(0, 0);
}

void CPPlayer::EjectShell()
{
    SPParticleDesc desc;
    desc.type = "gilze";
    // The case leaves from the car's origin rather than from the gun.
    desc.position = Translation(GetWorldMatrix());
    // The local velocity (-1, 0, 2) has length √5, so scaled by 4 to 5 the case flies out at about
    // 8.9 to 11.2 units/s and falls under -24.8 on z.
    desc.velocity = ToWorldVector(Vec3(-1.0f, 0.0f, 2.0f), GetWorldMatrix()) * Uniform(4.0f, 5.0f);
    desc.acceleration = Vec3(0.0f, 0.0f, -24.8f);
    desc.startSize = 0.2f;
    desc.life = Uniform(1.0f, 2.0f);
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance())
        particles->AddParticle(desc);
}

// --- The flame thrower's particles ---

void CPPlayer::AddFlameHit(CPPtr<CPGameObject> object)
{
    // Null objects and duplicates are skipped, so each burst hurts an object at most once.
    if (!object || std::find(m_flameHits.begin(), m_flameHits.end(), object) != m_flameHits.end())
        return;
    m_flameHits.push_back(object);
}

void CPPlayer::FlameParticleHit(IPMMObject* object, SPParticle* particle)
{
    CPPlayer* car = dynamic_cast<CPPlayer*>(object);
    CPLevel* level = CPLevel::GetInstance();
    // Particles outlive their car, so a dead car, or one that is no longer the level's player,
    // ignores their hits.
    if (!car || !particle || car->m_dead || !level || level->GetPlayer().Get() != car)
        return;                                  // the car or its level has gone
    CPObjectList near;
    level->GetObjectsInRadius(&particle->position, particle->size, &near);
    const Vec3 step = particle->position - particle->lastDrawPosition;
    SPLevelQuery query;
    query.start = particle->lastDrawPosition;
    query.direction = step.normalize();
    query.length = step.length();
    query.ignored = car;
    // A ray along the particle's last step, ignoring the car itself, finds the first thing the
    // flame touched.
    if (query.length > 0.0f && level->CrossRay(query, true)) {
        car->AddFlameHit(query.hitOwner);
        // The age of 1000 ends the particle.
        particle->age = 1000.0f;                 // the flame stops at what it hits
    }
    // Everything within the particle's radius is also hit, except the car.
    for (const CPPtr<CPGameObject>& touched : near)
        if (touched.Get() != car)
            car->AddFlameHit(touched);
}

// --- Fitting ---

void CPPlayer::MakeLaser()
{
    // A second fitting drops the previous beam before building a new one.
    m_laserDrawable.Reset();
    m_laserNode.Reset();
    CPPtr<CPGameObject> node = new CPGameObject("laser");
    CPPtr<CPRenderObject> drawable = new CPRenderObject(node.Get());
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<SPVertex> vertices(4);
    for (int i = 0; i < 4; ++i) {
        vertices[i] = SPVertex{};
        vertices[i].diffuse = 0xFFFFFFFF;
        vertices[i].u = kUV[i][0];
        vertices[i].v = kUV[i][1];
    }
    // Two triangles cover the quad; DrawLaser fills in the positions every frame.
    drawable->SetGeometry(vertices, {0, 1, 2, 0, 2, 3});
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        drawable->SetMaterial(materials->GetMaterial(kLaserLayer, kLaserEffect, {kLaserTexture}));
    node->SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(drawable.Get()));
    node->UpdateMatrices();
    node->ClearVertexRefresh();
    // The beam stays hidden unless the "laser" equipment is fitted.
    node->SetVisible(false);
    m_laserNode = node;
    m_laserDrawable = drawable;
}

void CPPlayer::FitEquipment(const std::string& key)
{
    static const char* const kKeys[] = {"repair", "bullets", "firerate", "damage", "regeneration", "analyzer", "laser"};
    int which = -1;
    for (int i = 0; i < int(sizeof(kKeys) / sizeof(kKeys[0])) && which < 0; ++i)
        if (key == kKeys[i])
            which = i;
    // An empty key is an empty slot and returns without a log line.
    if (which < 0) {
        if (!key.empty())
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: equipment '%s' is none the car knows; not fitted", GetLogTagName(kLog), key.c_str());
        return;
    }
    const CPGameData* data = CPGameData::GetInstance();
    const SPEquipmentInfo* record = data ? data->GetEquipment().Find(key) : nullptr;
    if (!record) {
        GetLog().Printf(EPLogLevel::Error, kLog, "%s: equipment '%s' is not in the equipment table; not fitted", GetLogTagName(kLog), key.c_str());
        return;
    }
    const float value = record->effectValue;
    switch (which) {
    case 0: m_repairRate = value; break;
    case 1: m_bulletsFactor = value; break;
    case 2: m_fireRateFactor = value; break;
    case 3: g_damageFactor = value; break;
    case 4: m_regenerationFactor = value; break;
    case 5: m_analyzerRate = value; break;
    // Index 6, "laser", carries no value; it only turns the laser sight on.
    default: m_laser = true; break;
    }
}

bool CPPlayer::ApplyEquipment()
{
    // The flame sound is shared from the sound cache as a 2D sound; without a cache the previous
    // sound is kept.
    if (CNSoundCache* cache = CNSoundCache::GetInstance())
        m_flameSound = cache->GetSound(kFlameSoundFile, kSound2D, false);
    m_deathReported = false;
    m_engineTemperature = 0.0f;
    // The beam is built before m_laser is reset, so it exists for either outcome of the fitting.
    MakeLaser();
    m_repairRate = 0.0f;
    m_bulletsFactor = 1.0f;
    m_fireRateFactor = 1.0f;
    m_regenerationFactor = 1.0f;
    m_analyzerRate = 0.0f;
    g_damageFactor = 1.0f;
    m_laser = false;
    const SPCarSettings& settings = ActiveSettings();
    FitEquipment(settings.equipment1);
    FitEquipment(settings.equipment2);
    // The beam is shown only when a "laser" piece was fitted and the beam was built.
    if (m_laser && m_laserNode)
        m_laserNode->SetVisible(true);
    const CPGameData* data = CPGameData::GetInstance();
    if (!settings.mine.empty()) {
        if (const SPMineInfo* mine = data ? data->GetMines().Find(settings.mine) : nullptr)
            FitMine(settings.mine, *mine);
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: mine '%s' is not in the mine table; not fitted", GetLogTagName(kLog), settings.mine.c_str());
    }
    // Without armour, or with armour the table lacks, the car starts at 100 health.
    m_health = m_maxHealth = 100.0f;
    if (!settings.armor.empty()) {
        if (const SPArmorInfo* armor = data ? data->FindByNameB(settings.armor) : nullptr)
            m_health = m_maxHealth = armor->carHealth;
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: armour '%s' is not in the armour table; not fitted", GetLogTagName(kLog), settings.armor.c_str());
    }
    if (!settings.bumper.empty()) {
        if (const SPBumperInfo* bumper = data ? data->FindByNameA(settings.bumper) : nullptr) {
            // Any bumper key other than "bamper1" shows the "bumper_thorn" node.
            const char* node = settings.bumper == "bamper1" ? "bumper1" : "bumper_thorn";
            if (CPPtr<CPGameObject> model = FindChild(node))
                model->SetVisible(true);
            else
                GetLog().Printf(EPLogLevel::Error, kLog, "%s: the car has no node '%s' for its bumper", GetLogTagName(kLog), node);
            // The bumper value is set even when the car has no node to show for it.
            m_bumperValue = bumper->bumperValue;
        } else {
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: bumper '%s' is not in the bumper table; not fitted", GetLogTagName(kLog), settings.bumper.c_str());
        }
    }
    if (!settings.engine.empty()) {
        // A missing engine keeps the previous engine record.
        if (const SPEngineInfo* engine = data ? data->FindByNameC(settings.engine) : nullptr)
            m_engine = *engine;
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: engine '%s' is not in the engine table; not fitted", GetLogTagName(kLog), settings.engine.c_str());
    }
    return true;
}
