// PPlayerWeapons.cpp - the car's guns: choosing a slot, turning the gun, firing by the kind row
// through the weapons system, muzzle flares, cartridge cases, the flame thrower's bursts and the
// laser sight.
#include "world/player/PPlayerWeapons.h"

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
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"
#include "world/player/PPlayerHelpers.h"

#include <algorithm>
#include <cmath>

using player::ActiveSettings;
using player::Send;
using player::SpawnShot;
using player::ToWorldPoint;
using player::ToWorldVector;

namespace {

constexpr EPLogTag kLog = EPLogTag::Player;

const float kFlareTime = 0.1f;                   // a muzzle flare shows this long
const float kFlameBurst = 0.2f;                  // seconds between flame bursts
const float kBarrelSpin = 10.5f;                 // the heavy gun's barrel, radians per second
const float kGravity = 9.8f;                     // the lobbing rocket's figures: speed 17 under
const float kRocketSpeedSquared = 289.0f;        // gravity 9.8
const float kFlameSpeed = 25.0f;
const float kFlameJitter = 0.1f;
const float kLaserLength = 30.0f;
const float kLaserHalfWidth = 0.05f;
const int   kLaserLayer = 23;

const char kFlameSoundFile[] = "fire_gun_flame.wav";
const char kLaserEffect[] = "trasser.fx";
const char kLaserTexture[] = "lazer.tga";

const float kNoSpeed = 0.0f;                     // handed to the shots of a car without a vehicle

// U(a, b) with the project generator.
float Uniform(float a, float b)
{
    return a + (b - a) * float(Rand()) / float(kRandMax);
}

const std::string& SlotName(const SPCarSettings& settings, int slot)
{
    return slot == 0 ? settings.weapon1 : slot == 1 ? settings.weapon2 : settings.weapon3;
}

void PlayOnce(const CPPtr<CNSound>& sound)
{
    if (!sound)
        return;
    if (sound->IsPlaying()) {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
}

Vec3 Translation(const D3DXMATRIX& m)
{
    return Vec3(m._41, m._42, m._43);
}

// The row-vector matrix that turns (0, 1, 0) onto a unit direction: about axis by acos(dir.y).
D3DXMATRIX TurnFromY(const Vec3& axis, float dirY)
{
    D3DXMATRIX r;
    const D3DXVECTOR3 a = axis;
    D3DXMatrixRotationAxis(&r, &a, std::acos(std::clamp(dirY, -1.0f, 1.0f)));
    return r;
}

} // namespace

CPPlayerWeapons::CPPlayerWeapons(CPPlayer& car) : m_car(car)
{
    m_flameHits.reserve(100);
}

CPPlayerWeapons::~CPPlayerWeapons()
{
    m_laserDrawable.Reset();
    m_laserNode.Reset();
    m_flameHits.clear();
    m_flameSound.Reset();
    for (CPPtr<CPGameObject>& flare : m_flares)
        flare.Reset();
    m_weaponNode.Reset();
}

// --- Choosing ---

void CPPlayerWeapons::SelectWeapon()
{
    if (m_car.IsDead())
        return;
    if (m_weaponNode)
        m_weaponNode->SetVisible(false);
    if (!IsSlot(m_currentSlot)) {
        m_weaponNode.Reset();
    } else {
        m_weaponKey = SlotName(ActiveSettings(), m_currentSlot);
        m_weaponNode = m_car.FindChild(m_weaponKey);
        if (m_weaponNode)
            m_weaponNode->SetVisible(true);
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: the car has no node '%s' for its weapon", GetLogTagName(kLog), m_weaponKey.c_str());
        const CPGameData* data = CPGameData::GetInstance();
        const SPWeaponInfo* record = data ? data->GetWeapons().Find(m_weaponKey) : nullptr;
        m_weapon = record ? *record : SPWeaponInfo();
        FindFlares();
        m_flareIndex = kFlares - 1;              // the first shot shows flare 0
        m_flareShown = false;
        m_kind = record ? &SPWeaponKind::Of(m_weaponKey) : &SPWeaponKind::None();
        if (!record)
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: weapon '%s' is not in the weapon table; it fires nothing", GetLogTagName(kLog),
                            m_weaponKey.c_str());
        if (m_kind->barrel && m_weaponNode && !m_weaponNode->GetChild("stvol"))
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: the gun '%s' has no barrel 'stvol'; it does not spin", GetLogTagName(kLog), m_weaponKey.c_str());
        if (m_charges[m_currentSlot] < 0.0f)
            m_recharge = true;
    }
    const Vec3 aim = m_aimPoint;
    AimWeapon(&aim, CPPtr<CPGameObject>());
}

void CPPlayerWeapons::FindFlares()
{
    static const char* const kSuffixes[kFlares] = {"", "_01", "_02", "_03"};
    const std::string base = "flare_" + m_weaponKey;
    for (int i = 0; i < kFlares; ++i) {
        m_flares[i] = m_car.FindChild(base + kSuffixes[i]);
        if (m_flares[i])
            m_flares[i]->SetVisible(false);
        else
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: the car has no muzzle flare '%s%s'", GetLogTagName(kLog), base.c_str(), kSuffixes[i]);
    }
}

void CPPlayerWeapons::StepWeapon(int step)
{
    const SPCarSettings& settings = ActiveSettings();
    const int old = m_currentSlot;
    bool any = false;
    for (int i = 0; i < kSlots; ++i)
        any = any || !SlotName(settings, i).empty();
    if (!any) {
        m_currentSlot = -1;
    } else {
        int slot = IsSlot(m_currentSlot) ? m_currentSlot : (step > 0 ? kSlots - 1 : 0);
        do
            slot = (slot + step + kSlots) % kSlots;
        while (SlotName(settings, slot).empty());
        m_currentSlot = slot;
    }
    if (CNAudio* audio = CNAudio::GetInstance())
        PlayOnce(audio->GetSoundByName(m_currentSlot == old ? "undo_weapon" : "change_weapon"));
    SelectWeapon();
}

void CPPlayerWeapons::SetShot(bool on)
{
    m_trigger = on && m_currentSlot != -1 && !m_recharge;
    if (m_trigger && m_kind->flame)
        m_flameBurstTimer = 0.0f;
}

// --- The car's frame ---

bool CPPlayerWeapons::Recharge(float dt)
{
    if (!m_recharge)
        return false;
    if (!IsSlot(m_currentSlot) || m_charges[m_currentSlot] >= 1.0f) {
        m_recharge = false;
        return false;
    }
    const float capacity = float(m_weapon.capacity) * m_car.GetBulletsFactor();
    if (!(capacity > 0.0f)) {
        if (m_badWeaponReported != m_weaponKey)
            GetLog().Printf(EPLogLevel::Error, kLog, "%s: weapon '%s' has capacity %g; it does not recharge", GetLogTagName(kLog), m_weaponKey.c_str(),
                            double(capacity));
        m_badWeaponReported = m_weaponKey;
        return false;
    }
    float& charge = m_charges[m_currentSlot];
    charge = std::min(1.0f, charge + m_car.GetRegenerationFactor() * m_weapon.regeneration * dt / capacity);
    return true;
}

void CPPlayerWeapons::ShowFlare(int i, float seconds)
{
    if (i < 0 || i >= kFlares)
        return;
    m_flareIndex = i;
    if (m_flares[i])
        m_flares[i]->SetVisible(true);
    m_flareTimer = seconds;
    m_flareShown = true;
}

void CPPlayerWeapons::PutOutFlare(float dt)
{
    if (!m_flareShown || m_currentSlot == -1)
        return;
    m_flareTimer -= dt;
    if (m_flareTimer > 0.0f)
        return;
    if (m_flareIndex >= 0 && m_flareIndex < kFlares && m_flares[m_flareIndex])
        m_flares[m_flareIndex]->SetVisible(false);
    m_flareShown = false;
}

// --- Aiming and firing ---

void CPPlayerWeapons::AimWeapon(const Vec3* aimPoint, CPPtr<CPGameObject> target)
{
    if (m_car.IsDead())
        return;
    if (aimPoint)
        m_aimPoint = *aimPoint;
    if (!m_weaponNode)
        return;
    const float dt = g_frameDelta;
    if (m_kind->flame)
        FlameBursts(dt);
    if (m_kind->barrel && m_trigger)
        SpinBarrel(dt);
    Vec3 d;
    float elevation = 0.0f;
    TurnGun(d, target, elevation);
    if (m_laser)
        DrawLaser(d);
    if (!m_recharge && m_trigger && m_reloadTimer < 0.0f)
        Fire(d, elevation);
}

// Every frame of the flame thrower: a burst every 0.2 s hurts and sets alight what the flames
// touched since the last one; the set is emptied at every call.
void CPPlayerWeapons::FlameBursts(float dt)
{
    m_flameBurstTimer -= dt;
    while (m_flameBurstTimer <= 0.0f) {
        for (const CPPtr<CPGameObject>& object : m_flameHits) {
            const Vec3 position = object->GetPosition();
            const Vec3 direction = position - m_car.GetPosition();
            object->Damage(&position, &direction, m_weapon.damage, 0, false, 0);
            object->AddFlame(1.0f);
        }
        m_flameBurstTimer += kFlameBurst;
    }
    m_flameHits.clear();
}

void CPPlayerWeapons::SpinBarrel(float dt)
{
    m_barrelAngle += dt * kBarrelSpin;
    CPPtr<CPGameObject> barrel = m_weaponNode->GetChild("stvol");
    if (!barrel)
        return;
    D3DXQUATERNION q;
    const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
    D3DXQuaternionRotationAxis(&q, &axis, m_barrelAngle);
    barrel->SetRotation(q);                      // marks its matrices stale and turns its body
}

// Turns the gun about z toward the aim point (a lobbed kind also up by its elevation); d becomes
// the aim from the gun, level (z = 0) unless the target has a body.
void CPPlayerWeapons::TurnGun(Vec3& d, const CPPtr<CPGameObject>& target, float& elevation)
{
    const CPPhysicData* targetData = CPPhysicData::Of(target.Get());
    const bool hasBody = targetData && targetData->GetRigidBody();
    const D3DXMATRIX& world = m_car.GetWorldMatrix();
    const Vec3 m = ToWorldPoint(m_weaponNode->GetPosition(), world);
    const Vec3 f3 = ToWorldVector(Vec3(0.0f, -1.0f, 0.0f), world);
    d = m_aimPoint - m;
    if (hasBody)
        d.z = target->GetBounds().GetCentre().z - m.z;
    const Vec3 u = Vec3(d.x, d.y, 0.0f).normalize();
    const Vec3 f = Vec3(f3.x, f3.y, 0.0f).normalize();
    float a = 0.0f, sigma = 1.0f;
    if (u != Vec3() && f != Vec3()) {            // a gun at its aim point or a car on its nose: straight
        const float c = u.dot(f);
        const float s = u.x * f.y - u.y * f.x;
        a = std::acos(std::clamp(c, -1.0f, 1.0f));
        sigma = s > 0.0f ? -1.0f : 1.0f;
    }
    D3DXQUATERNION q;
    if (m_kind->lobbed) {
        const float h = std::sqrt(d.x * d.x + d.y * d.y);
        const float v = std::min(1.0f, kGravity * h / kRocketSpeedSquared);
        elevation = radians::kPi / 2.0f - std::asin(v) / 2.0f;
        D3DXMATRIX rx, rz, r;
        D3DXMatrixRotationX(&rx, -elevation);
        D3DXMatrixRotationZ(&rz, sigma * a);
        D3DXMatrixMultiply(&r, &rx, &rz);
        D3DXQuaternionRotationMatrix(&q, &r);
    } else {
        D3DXQuaternionRotationYawPitchRoll(&q, 0.0f, 0.0f, sigma * a);
    }
    m_weaponNode->SetRotation(q);
    m_weaponNode->UpdateMatrices();
    if (!hasBody)
        d.z = 0.0f;
}

// The shown flare's world position; the gun's without that flare.
Vec3 CPPlayerWeapons::ShownFlarePosition() const
{
    const CPPtr<CPGameObject>& flare = m_flares[m_flareIndex];
    return flare ? Translation(flare->GetWorldMatrix()) : ToWorldPoint(m_weaponNode->GetPosition(), m_car.GetWorldMatrix());
}

// A flat beam 30 long and 0.1 wide from the shown flare along the level aim, facing the camera.
void CPPlayerWeapons::DrawLaser(const Vec3& d)
{
    if (!m_laserNode || !m_laserDrawable)
        return;
    std::vector<SPVertex>& v = m_laserDrawable->GetDrawnVertices();
    if (v.size() < 4)
        return;
    const Vec3 p = ShownFlarePosition();
    const Vec3 g = Vec3(d.x, d.y, 0.0f).normalize();
    const Vec3 e = p + g * kLaserLength;
    Vec3 eye = p + Vec3(0.0f, 0.0f, 1.0f);       // seen from above without a camera
    const CPLevel* level = CPLevel::GetInstance();
    if (level && level->GetCamera() && level->GetCamera()->GetRenderCamera())
        eye = level->GetCamera()->GetRenderCamera()->GetEye();
    const Vec3 n = (e - p).cross(eye - p).normalize() * kLaserHalfWidth;
    const Vec3 corners[4] = {p + n, e + n, e - n, p - n};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i].x;
        v[i].y = corners[i].y;
        v[i].z = corners[i].z;
    }
    m_laserNode->ClearVertexRefresh();
    if (CPRender* render = CPRender::GetInstance())
        if (CPPtr<CPRenderBlock> block = render->GetRenderBlock())
            block->AddObjectTree(m_laserNode.Get());
}

// The weapon's capacity (with the bullets factor) and fire rate (with its factor), when both are
// above 0 and the shot cost is not negative (0: the weapon fires for free); false (logged once
// per key) otherwise.
bool CPPlayerWeapons::UsableWeapon(float& capacity, float& fireRate)
{
    capacity = float(m_weapon.capacity) * m_car.GetBulletsFactor();
    fireRate = m_car.GetFireRateFactor() * m_weapon.fireRate;
    if (capacity > 0.0f && fireRate > 0.0f && m_weapon.shotCost >= 0)
        return true;
    if (m_badShotReported != m_weaponKey)
        GetLog().Printf(EPLogLevel::Error, kLog, "%s: weapon '%s' has capacity %g, shot cost %d and fire rate %g; it does not fire",
                        GetLogTagName(kLog), m_weaponKey.c_str(), double(capacity), m_weapon.shotCost, double(fireRate));
    m_badShotReported = m_weaponKey;
    return false;
}

void CPPlayerWeapons::Fire(const Vec3& d, float elevation)
{
    float capacity = 0.0f, fireRate = 0.0f;
    if (!IsSlot(m_currentSlot) || !UsableWeapon(capacity, fireRate))
        return;
    const float cost = float(m_weapon.shotCost) / capacity;
    float& charge = m_charges[m_currentSlot];
    const float rest = charge - cost;
    if (charge >= cost) {
        if (m_flares[m_flareIndex])
            m_flares[m_flareIndex]->SetVisible(false);
        ShowFlare((m_flareIndex + 1) % kFlares, kFlareTime);
        Shoot(ShownFlarePosition(), d.normalize(), elevation);
        if (m_kind->Fires()) {
            m_reloadTimer = 1.0f / fireRate;
            charge = rest;
        }
    }
    if (rest < cost)
        m_recharge = true;
    Send("gamemenu", "update_game_interface");
}

// One pull of the trigger by the kind row: its shots (the flame thrower's particle) and cases.
void CPPlayerWeapons::Shoot(const Vec3& p, const Vec3& dir, float elevation)
{
    const SPWeaponKind& kind = *m_kind;
    if (!kind.Fires())
        return;                                  // a gun without a shot only flashes
    if (kind.flame) {
        ThrowFlame(p, dir);
        return;
    }
    const CPCar* vehicle = CPCar::Of(&m_car);
    const float* speed = vehicle ? &vehicle->GetSpeed() : &kNoSpeed;
    const Vec3 aim = kind.dip != 0.0f ? Vec3(dir.x, dir.y, kind.dip) : dir;   // not normalised again
    const int pellets = kind.pellets == SPWeaponKind::kPelletsPerShotCost ? m_weapon.shotCost : kind.pellets;
    for (int i = 0; i < pellets; ++i) {
        if (kind.spread > 0.0f)
            Spread(p, aim, speed);
        else if (kind.onFlare)
            SpawnShot(kind.shot, Vec3(), Vec3(0.0f, -1.0f, 0.0f), m_weapon.damage, m_flares[m_flareIndex], speed);
        else if (kind.lobbed)
            SpawnShot(kind.shot, p, Vec3(aim.x, aim.y, elevation), m_weapon.damage, m_weaponNode, speed);
        else
            SpawnShot(kind.shot, p, aim, m_weapon.damage, m_weaponNode, speed);
        if (kind.shell == EPShell::PerPellet)
            EjectShell();
    }
    if (kind.shell == EPShell::PerShot)
        EjectShell();
}

// One shot in a random direction within the kind's spread of the aim: (0, 1, 0) tilted by
// r1 = U(0, spread), turned by r2 = U(0, 2 pi) about y, then turned onto the aim.
void CPPlayerWeapons::Spread(const Vec3& p, const Vec3& aim, const float* speed)
{
    const D3DXMATRIX r = TurnFromY(Vec3(aim.z, 0.0f, -aim.x), aim.y);
    const float r1 = Uniform(0.0f, m_kind->spread);
    const float r2 = Uniform(0.0f, 2.0f * radians::kPi);
    D3DXMATRIX random, m;
    D3DXMatrixRotationYawPitchRoll(&random, r2, 0.0f, r1);
    D3DXMatrixMultiply(&m, &random, &r);
    const Vec3 direction = ToWorldVector(Vec3(0.0f, 1.0f, 0.0f), m);
    SpawnShot(m_kind->shot, p, direction, m_weapon.damage, m_weaponNode, speed);
}

void CPPlayerWeapons::ThrowFlame(const Vec3& p, const Vec3& dir)
{
    const float roll = Uniform(-kFlameJitter, kFlameJitter);
    const float pitch = Uniform(-kFlameJitter, kFlameJitter);
    const float yaw = Uniform(-kFlameJitter, kFlameJitter);
    D3DXMATRIX jitter;
    D3DXMatrixRotationYawPitchRoll(&jitter, yaw, pitch, roll);
    const Vec3 forward = ToWorldVector(Vec3(0.0f, -1.0f, 0.0f), m_car.GetWorldMatrix());
    const CPLevel* level = CPLevel::GetInstance();
    const float speed = level ? level->GetCarSpeed() : 0.0f;
    SPParticleDesc desc;
    desc.type = m_kind->shot;
    desc.position = p;
    desc.velocity = ToWorldVector(dir, jitter) * kFlameSpeed + forward * (m_car.GetThrottle() > 0.0f ? speed : -speed);
    desc.life = Uniform(0.8f, 1.1f);
    desc.callback = &CPPlayerWeapons::FlameParticleHit;
    desc.callbackObject = CPPtr<IPMMObject>(&m_car);
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance())
        particles->AddParticle(desc);
    if (m_flameSound)
        m_flameSound->Play(0, 0);
}

void CPPlayerWeapons::EjectShell()
{
    const D3DXMATRIX& world = m_car.GetWorldMatrix();
    SPParticleDesc desc;
    desc.type = "gilze";
    desc.position = Translation(world);
    desc.velocity = ToWorldVector(Vec3(-1.0f, 0.0f, 2.0f), world) * Uniform(4.0f, 5.0f);
    desc.acceleration = Vec3(0.0f, 0.0f, -24.8f);
    desc.startSize = 0.2f;
    desc.life = Uniform(1.0f, 2.0f);
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance())
        particles->AddParticle(desc);
}

// --- The flame thrower's particles ---

void CPPlayerWeapons::AddFlameHit(CPPtr<CPGameObject> object)
{
    if (!object || std::find(m_flameHits.begin(), m_flameHits.end(), object) != m_flameHits.end())
        return;
    m_flameHits.push_back(object);
}

void CPPlayerWeapons::FlameParticleHit(IPMMObject* object, SPParticle* particle)
{
    CPPlayer* car = dynamic_cast<CPPlayer*>(object);
    CPLevel* level = CPLevel::GetInstance();
    if (!car || !particle || car->IsDead() || !level || level->GetPlayer().Get() != car)
        return;                                  // the car or its level has gone
    CPPlayerWeapons& weapons = car->Weapons();
    CPObjectList near;
    level->GetObjectsInRadius(&particle->position, particle->size, &near);
    const Vec3 step = particle->position - particle->lastDrawPosition;
    SPLevelQuery query;
    query.start = particle->lastDrawPosition;
    query.direction = step.normalize();
    query.length = step.length();
    query.ignored = car;
    if (query.length > 0.0f && level->CrossRay(query, true)) {
        weapons.AddFlameHit(query.hitOwner);
        particle->age = 1000.0f;                 // the flame stops at what it hits
    }
    for (const CPPtr<CPGameObject>& touched : near)
        if (touched.Get() != car)
            weapons.AddFlameHit(touched);
}

// --- Fitting ---

void CPPlayerWeapons::MakeLaser()
{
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
    drawable->SetGeometry(vertices, {0, 1, 2, 0, 2, 3});
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        drawable->SetMaterial(materials->GetMaterial(kLaserLayer, kLaserEffect, {kLaserTexture}));
    node->SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(drawable.Get()));
    node->UpdateMatrices();
    node->ClearVertexRefresh();
    node->SetVisible(false);
    m_laserNode = node;
    m_laserDrawable = drawable;
}

void CPPlayerWeapons::PrepareFitting()
{
    if (CNSoundCache* cache = CNSoundCache::GetInstance())
        m_flameSound = cache->GetSound(kFlameSoundFile, kSound2D, false);
    MakeLaser();
    m_laser = false;
}

void CPPlayerWeapons::FitLaser()
{
    m_laser = true;
    if (m_laserNode)
        m_laserNode->SetVisible(true);
}
