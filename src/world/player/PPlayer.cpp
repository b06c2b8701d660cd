/*
 * Runs the player's car frame by frame and handles the damage, death and input calls made on it.
 * Update does nothing once Kill has set m_dead; otherwise it heats or cools the engine, passes
 * throttle and steering to the physics car, recharges or drops mines, recharges the selected
 * weapon slot, times out the muzzle flare, moves the engine sound from the start sound to the
 * driving hum, repairs and adds income. Mine and weapon charges are fractions of a capacity scaled
 * by m_bulletsFactor, so costs and regeneration are divided by that capacity. The engine and flame
 * sounds are shared: s_soundHolder names the car constructed last, and only that car's destructor
 * stops them. Interface changes go to the "gamemenu" script as messages.
 */
#include "world/player/PPlayer.h"

#include "Sound/NAudio.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "physics/PCar.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "script/PScriptManager.h"
#include "world/player/PPlayerHelpers.h"

#include <algorithm>
#include <cstdio>

// Indexed by EPEngineSound, so this order must match the values of kMotorLow, kMotorMed and
// kMotorHigh.
const char* const CPPlayer::kEngineSoundNames[kEngineSounds] = {"motor_low", "motor_med", "motor_high"};

using player::Send;
using player::ToWorldPoint;
using player::ToWorldVector;

namespace {

const char kGameMenu[] = "gamemenu";
const char kUpdateInterface[] = "update_game_interface";
const char kDeathEffect[] = "player_death";

// The car-local drop point of a mine (behind the car, 1.5 up) and its throw (backwards and up).
const Vec3 kMineDropPoint(0.0f, 1.8f, 1.5f);
// Car-local direction of the throw, turned into world space at each drop.
const Vec3 kMineThrow(0.0f, 1.0f, 1.0f);
// The wreck's death effect: above the car, flung upwards.
const Vec3 kDeathLift(0.0f, 0.0f, 1.5f);
// kDeathLift raises the spawn point; kDeathThrow is the effect's direction, straight up.
const Vec3 kDeathThrow(0.0f, 0.0f, 10.0f);

// The car that took the shared engine and flame sounds last (its handle; 0 for none).
uint64_t s_soundHolder = 0;

void SendToCategory(const char* category, const char* command)
{
    // Without a script manager the command is dropped.
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommandToCategory(category, command, "");
}

} // namespace

CPPlayer::CPPlayer() : CPGameObject("PLAYER")
{
    // Room for 100 flame hits up front.
    m_flameHits.reserve(100);
    if (CNAudio* audio = CNAudio::GetInstance())
        for (int i = 0; i < kEngineSounds; ++i)
            m_engineSounds[i] = audio->GetSoundByName(kEngineSoundNames[i]);
    // The newest car takes the shared sounds, so an older car's destructor then leaves them
    // playing.
    s_soundHolder = GetHandle();
    // The idle hum loops from the start.
    PlaySound(kMotorLow, true);
}

CPPlayer::~CPPlayer()
{
    // Only the holder stops the shared sounds and clears the holder.
    if (HoldsSharedSounds()) {
        for (int i = 0; i < kEngineSounds; ++i)
            StopSound(EPEngineSound(i));
        if (m_flameSound)
            m_flameSound->Stop();
        s_soundHolder = 0;
    }
    m_laserDrawable.Reset();
    m_laserNode.Reset();
    m_flameHits.clear();
    m_flameHits.shrink_to_fit();
    for (CPPtr<CNSound>& sound : m_engineSounds)
        sound.Reset();
    m_flameSound.Reset();
    for (CPPtr<CPGameObject>& flare : m_flares)
        flare.Reset();
    m_weaponNode.Reset();
}

bool CPPlayer::HoldsSharedSounds() const
{
    return s_soundHolder == GetHandle();
}

void CPPlayer::PlaySound(EPEngineSound which, bool loop)
{
    // A sound not found by name stays null and is skipped.
    if (const CPPtr<CNSound>& sound = m_engineSounds[which])
        sound->Play(0, loop ? DSBPLAY_LOOPING : 0);
}

void CPPlayer::StopSound(EPEngineSound which)
{
    if (const CPPtr<CNSound>& sound = m_engineSounds[which])
        sound->Stop();
}

void CPPlayer::Update()
{
    if (m_dead)
        return;
    const float dt = g_frameDelta;
    HeatEngine(dt);
    // Counts down every frame, also below zero.
    m_weaponReloadTimer -= dt;
    DriveCar();
    const bool mines = UpdateMines(dt);
    const bool recharged = RechargeWeapon(dt);
    // One interface message covers both changes.
    if (mines || recharged)
        Send(kGameMenu, kUpdateInterface);
    PutOutFlare(dt);
    TakeOverEngineSound();
    // Repair: health 90, maximum 100, rate 5 and a frame of 0.1 give 90.5; the minimum holds
    // health at the maximum.
    m_health = std::min(m_maxHealth, m_health + dt * m_repairRate);
    EarnMoney(dt);
}

// Heats while the throttle is held, cools otherwise; "engine_temp" reports the crossing of the
// hot mark either way.
void CPPlayer::HeatEngine(float dt)
{
    const float before = m_engineTemperature;
    // Any throttle, forward or back, heats; the temperature stays within 0 to 1.
    if (m_throttle != 0.0f)
        m_engineTemperature = std::min(1.0f, m_engineTemperature + dt * m_engine.heatingRate);
    else
        m_engineTemperature = std::max(0.0f, m_engineTemperature - dt * m_engine.coolingRate);
    // Each crossing of kHotEngine sends one message, not one a frame.
    if (before < kHotEngine && m_engineTemperature >= kHotEngine)
        Send(kGameMenu, "engine_temp", "1");
    else if (before >= kHotEngine && m_engineTemperature < kHotEngine)
        Send(kGameMenu, "engine_temp", "0");
}

void CPPlayer::DriveCar()
{
    const CPPhysicData* data = CPPhysicData::Of(this);
    const CPCar* car = CPCar::Of(this);
    // Without a rigid body or a car controller no control is sent.
    if (!data || !data->GetRigidBody() || !car || !car->GetController())
        return;
    // Only a fully heated engine (1.0) drives at kHotDrive times the throttle.
    const float drive = m_engineTemperature < 1.0f ? 1.0f : kHotDrive;
    CPCar::SetControl(this, drive * m_throttle, m_steering);
}

bool CPPlayer::UsableMine(float& capacity, float& fireRate)
{
    capacity = float(m_mine.capacity) * m_bulletsFactor;
    fireRate = m_fireRateFactor * m_mine.fireRate;
    // Capacity and fire rate must be positive and the cost not negative; a NaN fails these tests
    // too.
    if (capacity > 0.0f && fireRate > 0.0f && m_mine.shotCost >= 0)   // cost 0: free
        return true;
    if (!m_badMineReported)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Player, "PLAYER: mine '%s' has capacity %g, shot cost %d and fire rate %g; it is not used",
                        m_mineKey.c_str(), double(capacity), m_mine.shotCost, double(fireRate));
    // The error is logged once; FitMine clears the flag for the next mine.
    m_badMineReported = true;
    return false;
}

// Recharging, or dropping on the held trigger; the recharge starts when less than two mines'
// worth is left after a drop (capacity 4 and cost 1 drop three).
bool CPPlayer::UpdateMines(float dt)
{
    float capacity = 0.0f, fireRate = 0.0f;
    if (!m_mineFitted || !UsableMine(capacity, fireRate))
        return false;
    if (m_mineRecharge) {
        // Regeneration is in mine units a second: rate 1 and capacity 4 add 0.25 a second, filling
        // from empty in 4 seconds.
        m_mineCharge += m_regenerationFactor * m_mine.regeneration * dt / capacity;
        if (m_mineCharge > 1.0f) {
            m_mineCharge = 1.0f;
            m_mineRecharge = false;
        }
        // Each recharging frame returns true, so the interface is updated every frame until the
        // charge is full.
        return true;
    }
    m_mineReloadTimer -= dt;
    if (!m_mineTrigger || m_mineReloadTimer > 0.0f)
        return false;
    // The cost as a fraction of the charge: cost 1 and capacity 4 give 0.25.
    const float cost = float(m_mine.shotCost) / capacity;
    if (m_mineCharge >= cost) {
        // A fire rate of 2 a second waits 0.5 seconds until the next drop.
        m_mineReloadTimer = 1.0f / fireRate;
        m_mineCharge -= cost;
        DropMine();
    }
    // Tested after every try: from 1.0 with cost 0.25, drops leave 0.75, 0.5 and 0.25, and only
    // the third leaves less than a cost for the next one, which starts the recharge. A charge too
    // low to drop also starts it.
    if (m_mineCharge - cost < cost)
        m_mineRecharge = true;
    return true;
}

void CPPlayer::DropMine()
{
    const D3DXMATRIX& world = GetWorldMatrix();
    // The car-local drop point and throw are turned by the current world matrix.
    player::SpawnShot(m_mineKey, ToWorldPoint(kMineDropPoint, world), ToWorldVector(kMineThrow, world));
}

// The selected slot regains its charge until it is full; a slot of -1 ends the recharge.
bool CPPlayer::RechargeWeapon(float dt)
{
    if (!m_weaponRecharge)
        return false;
    // A slot IsSlot rejects, such as -1, or a full slot ends the recharge.
    if (!IsSlot(m_currentSlot) || m_charges[m_currentSlot] >= 1.0f) {
        m_weaponRecharge = false;
        return false;
    }
    const float capacity = float(m_weapon.capacity) * m_bulletsFactor;
    // The negated test also catches a NaN capacity.
    if (!(capacity > 0.0f)) {
        // Logged once per weapon key; fitting another weapon logs again.
        if (m_badWeaponReported != m_weaponKey)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Player, "PLAYER: weapon '%s' has capacity %g; it does not recharge", m_weaponKey.c_str(),
                            double(capacity));
        m_badWeaponReported = m_weaponKey;
        return false;
    }
    float& charge = m_charges[m_currentSlot];
    // Same rule as the mines, with the charge capped at 1.
    charge = std::min(1.0f, charge + m_regenerationFactor * m_weapon.regeneration * dt / capacity);
    return true;
}

void CPPlayer::ShowFlare(int i, float seconds)
{
    // An index out of range is ignored and changes nothing.
    if (i < 0 || i >= kFlares)
        return;
    m_flareIndex = i;
    if (m_flares[i])
        m_flares[i]->SetVisible(true);
    m_flareTimer = seconds;
    m_flareShown = true;
}

void CPPlayer::PutOutFlare(float dt)
{
    // Without a selected slot the timer pauses and the flare stays shown.
    if (!m_flareShown || m_currentSlot == -1)
        return;
    m_flareTimer -= dt;
    if (m_flareTimer > 0.0f)
        return;
    if (m_flareIndex >= 0 && m_flareIndex < kFlares && m_flares[m_flareIndex])
        m_flares[m_flareIndex]->SetVisible(false);
    m_flareShown = false;
}

void CPPlayer::TakeOverEngineSound()
{
    if (!m_engineStart)
        return;
    const CPPtr<CNSound>& start = m_engineSounds[kMotorMed];
    // Waits until the one-shot start sound has ended; a missing start sound switches at once.
    if (start && start->IsPlaying())
        return;
    StopSound(kMotorMed);
    PlaySound(kMotorHigh, true);
    m_engineStart = false;
}

// The analyzer's income; the money goes to "gamemenu" every frame, also at rate 0.
void CPPlayer::EarnMoney(float dt)
{
    CPGameData* data = CPGameData::GetInstance();
    if (!data)
        return;
    // Income per second; the message below is sent even at rate 0.
    data->SetMoney(data->GetMoney() + dt * m_analyzerRate);
    char text[64];
    std::snprintf(text, sizeof(text), "%f", double(data->GetMoney()));
    Send(kGameMenu, "change_money", text);
}

bool CPPlayer::Damage(float amount)
{
    const CPGameData* data = CPGameData::GetInstance();
    // Scaled by the game's damage coefficient, or by 1 without game data.
    const float a = amount * (data ? data->GetCoefficients().damage : 1.0f);
    // say_critical goes out only when this hit crosses kCriticalHealth from above.
    if (m_health > kCriticalHealth && m_health - a <= kCriticalHealth)
        Send("main", "say_critical");
    m_health -= a;
    // Health of exactly 0 still counts as alive.
    if (m_health >= 0.0f) {
        Send(kGameMenu, kUpdateInterface);
        return true;
    }
    m_health = 0.0f;
    Send(kGameMenu, kUpdateInterface);
    // player_dead goes to the "main" category once, however many hits follow.
    if (!m_deathReported) {
        SendToCategory("main", "player_dead");
        m_deathReported = true;
    }
    return false;
}

void CPPlayer::Kill()
{
    // Stops the engine sounds whether or not this car holds them; the flame sound is left alone.
    StopSound(kMotorMed);
    StopSound(kMotorHigh);
    StopSound(kMotorLow);
    m_dead = true;
    SetVisible(false);
    SetCollision(false);
    // The body is disabled and taken out of the physics world, so the wreck no longer collides.
    if (CPPhysicData* data = CPPhysicData::Of(this))
        data->Disable();
    if (CPPhysics* physics = CPPhysics::GetInstance())
        physics->RemoveObject(this);
    player::SpawnShot(kDeathEffect, GetPosition() + kDeathLift, kDeathThrow);
    Send("level", "death");
}

void CPPlayer::SetCarParams(float throttle, float steering)
{
    const bool wasMoving = m_throttle != 0.0f;
    m_steering = steering;
    m_throttle = throttle;
    const bool isMoving = throttle != 0.0f;
    // Sounds change only when the car starts or stops; new steering or throttle while moving is
    // just stored.
    if (isMoving == wasMoving)
        return;
    if (isMoving) {
        StopSound(kMotorHigh);
        StopSound(kMotorLow);
        // The medium sound plays once as the start; TakeOverEngineSound then loops the high one.
        PlaySound(kMotorMed, false);
        m_engineStart = true;
    } else {
        StopSound(kMotorMed);
        StopSound(kMotorHigh);
        PlaySound(kMotorLow, true);
        m_engineStart = false;                   // no driving hum for a car that stopped
    }
}

void CPPlayer::SetMineShot(bool on)
{
    // A trigger pressed while no mine is fitted or while recharging stays off; it is not
    // remembered for later.
    m_mineTrigger = on && m_mineFitted && !m_mineRecharge;
}

void CPPlayer::FitMine(const std::string& key, const SPMineInfo& mine)
{
    m_mineKey = key;
    m_mine = mine;
    m_mineFitted = true;
    // A newly fitted mine starts fully charged and reports a bad setup anew.
    m_mineCharge = 1.0f;
    m_mineRecharge = false;
    m_badMineReported = false;
}
