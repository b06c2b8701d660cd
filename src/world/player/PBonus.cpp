// PBonus.cpp - the pick-up.
#include "world/player/PBonus.h"

#include "Sound/NSound.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"
#include "world/player/PPlayerHelpers.h"
#include "world/shots/PShotParams.h"

#include <cstdio>

namespace {
constexpr const char* kGameMenu = "gamemenu";
// The words sit at the indices of their EPKind values (time 0 to super 3), because KindOf returns
// the matching index as the kind; reordering either one breaks the mapping.
constexpr const char* kKindWords[] = {"time", "money", "armor", "super"};

// The global time scale and the sound speed, which every frame and every sound read.
void SetSpeed(float factor)
{
    // Both are set together so sounds play at the pace the game runs, with 1.0 as normal speed.
    g_timeScale = factor;
    SetSoundsSpeed(factor);
}
}   // namespace

CPBonus::~CPBonus()
{
    // Only a bonus whose own slow motion is still running resets the speed, so destroying any
    // other bonus leaves a running slow motion alone.
    if (m_slowing)
        SetSpeed(1.0f);
}

int CPBonus::KindOf(const std::string& word)
{
    // Walks the kind values as indices into kKindWords; the comparison is exact, so "Time" or "
    // time" gives kUnknown.
    for (int kind = kTime; kind <= kSuper; ++kind)
        if (word == kKindWords[kind])
            return kind;
    return kUnknown;
}

bool CPBonus::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    CopyModel(p.GetString(1) + ".rdf");
    m_appearEffect = p.GetString(2);
    m_vanishEffect = p.GetString(3);
    m_pickupEffect = p.GetString(4);
    m_lifetime = p.GetFloat(5);
    m_kindWord = p.GetString(6);
    // An unknown kind is only logged: Init still returns the base result, so the bonus loads, can
    // be taken, and then ends at once in ApplyKind.
    m_kind = KindOf(m_kindWord);
    if (m_kind == kUnknown)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Player, "CPBonus: \"%s\": kind \"%s\" is none of time, money, armor, super; the bonus gives nothing",
                        GetPrototypeName().c_str(), m_kindWord.c_str());
    return CPShot::Init(params);
}

CPPtr<CPShot> CPBonus::Clone()
{
    // m_slowing is not copied, so a clone starts with no slow motion of its own to undo.
    CPPtr<CPBonus> shot = CloneAs<CPBonus>();
    shot->m_appearEffect = m_appearEffect;
    shot->m_vanishEffect = m_vanishEffect;
    shot->m_pickupEffect = m_pickupEffect;
    shot->m_lifetime = m_lifetime;
    shot->m_elapsed = m_elapsed;
    shot->m_onGround = m_onGround;
    shot->m_phase = m_phase;
    shot->m_timeFactor = m_timeFactor;
    shot->m_kind = m_kind;
    shot->m_kindWord = m_kindWord;
    return shot;
}

void CPBonus::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>, const void*)
{
    // The state is reset here, so every launch starts on the ground with a fresh lifetime and the
    // slow motion at its first phase.
    m_phase = kSlowingDown;
    m_timeFactor = 1.0f;
    m_onGround = true;
    m_slowing = false;
    // The owner and extra arguments are dropped: the base launch always gets an empty owner and no
    // extra data.
    CPShot::Launch(position, direction, value, CPPtr<CPGameObject>(), nullptr);
    SetPosition(position ? *position : Vec3());   // the body follows (its physic data)
    UpdateMatrices();
    SetVisible(true);
    m_elapsed = 0.0f;
    Effect(m_appearEffect, 1.0f);
}

void CPBonus::Effect(const std::string& name, float upward) const
{
    // upward becomes the spawned shot's direction, straight up along z: 1 for appear and vanish, 5
    // for the pick-up.
    player::SpawnShot(name, GetPosition(), Vec3(0.0f, 0.0f, upward));
}

bool CPBonus::Update()
{
    return m_onGround ? UpdateOnGround() : ApplyKind();
}

bool CPBonus::UpdateOnGround()
{
    // Counts g_frameDelta, the time-scaled frame time, so a bonus on the ground ages more slowly
    // while another bonus's slow motion runs.
    m_elapsed += g_frameDelta;
    if (m_elapsed >= m_lifetime) {
        Effect(m_vanishEffect, 1.0f);
        return false;
    }
    const CPLevel* level = CPLevel::GetInstance();
    const CPPtr<CPPlayer> car = level ? level->GetPlayer() : CPPtr<CPPlayer>();
    // Without a level or car the bonus keeps waiting, and its lifetime still runs.
    if (!car)
        return true;
    const float dx = car->GetPosition().x - GetPosition().x;
    const float dy = car->GetPosition().y - GetPosition().y;
    // Only the horizontal distance counts: dx 2 and dy 2 give 8, which is not below 8, so the
    // bonus is not taken; dx 2 and dy 1.9 give 7.61 and the car takes it.
    if (dx * dx + dy * dy < kReachSquared) {
        Effect(m_pickupEffect, 5.0f);
        m_onGround = false;
        SetVisible(false);
        // From here m_elapsed counts unscaled seconds of the slow motion; m_slowing tells the
        // destructor that a time bonus has changed the global speed.
        m_elapsed = 0.0f;
        m_slowing = m_kind == kTime;
    }
    return true;
}

bool CPBonus::ApplyKind()
{
    // Every kind but time acts in the first update after the pick-up and returns false, which ends
    // the bonus; time returns true until its slow motion finishes.
    switch (m_kind) {
    case kTime:
        return SlowMotion();
    case kMoneyKind:
        GiveMoney();
        return false;
    case kArmorKind:
        GiveArmor();
        return false;
    case kSuper:
        GiveSuperWeapon();
        return false;
    default:
        return false;                            // an unknown kind gives nothing
    }
}

// One step of the slow motion. The frame time is scaled by the time scale this bonus keeps at
// its time factor, so frame time / factor is the frame's unscaled duration.
bool CPBonus::SlowMotion()
{
    // Example: a factor of 0.5 and a frame time of 0.008 give 0.016 unscaled seconds.
    const float a = g_frameDelta / m_timeFactor;
    m_elapsed += a;
    if (m_phase == kSlowingDown) {
        // At 0.25 a second the factor falls from 1.0 to 0.5 in 2 unscaled seconds, the same as
        // kSlowedAt; whichever is met first pins it at 0.5.
        m_timeFactor -= kFactorRate * a;
        if (m_timeFactor < kSlowFactor || m_elapsed >= kSlowedAt) {
            m_timeFactor = kSlowFactor;
            m_phase = kSlow;
        }
    }
    // The phases are tested in order within one call, so a long frame can pass through more than
    // one of them.
    if (m_phase == kSlow && m_elapsed >= kSpeedUpAt)
        m_phase = kSpeedingUp;
    if (m_phase == kSpeedingUp) {
        m_timeFactor += kFactorRate * a;
        // Rising from 0.5 at the same rate takes 2 seconds, from second 18 to second 20; on
        // finishing, the speed is set back to 1.0 and m_slowing is cleared before false ends the
        // bonus.
        if (m_timeFactor > 1.0f || m_elapsed >= kEndAt) {
            m_timeFactor = 1.0f;
            SetSpeed(1.0f);
            m_slowing = false;
            return false;
        }
    }
    // The global speed is rewritten on every step that continues, so it follows the factor even
    // while the factor is constant.
    SetSpeed(m_timeFactor);
    return true;
}

void CPBonus::GiveMoney()
{
    CPGameData* data = CPGameData::GetInstance();
    // Without game data nothing is added and no message goes out.
    if (!data)
        return;
    data->SetMoney(data->GetMoney() + kMoney);
    char text[64];
    // The new total is written with "%f" to six decimals, e.g. 1250.000000.
    std::snprintf(text, sizeof(text), "%f", double(data->GetMoney()));
    player::Send(kGameMenu, "change_money", text);
}

// The level or its car may be gone since the pick-up (a level stop in between): nothing then.
void CPBonus::GiveArmor()
{
    const CPLevel* level = CPLevel::GetInstance();
    const CPPtr<CPPlayer> car = level ? level->GetPlayer() : CPPtr<CPPlayer>();
    if (!car)
        return;
    car->SetHealth(car->GetHealth() + kArmor);
    // Capped after adding: health 80 with a maximum of 100 becomes 130, then 100.
    if (car->GetHealth() > car->GetMaxHealth())
        car->SetHealth(car->GetMaxHealth());
    player::Send(kGameMenu, "update_game_interface");
}

void CPBonus::GiveSuperWeapon()
{
    if (CPGameData* data = CPGameData::GetInstance()) {
        SPCarSettings& settings = data->GetRealCarSettings();
        // At three super weapons the bonus adds nothing, but it still ends.
        if (settings.superWeaponCount < kMaxSuperWeapons)
            ++settings.superWeaponCount;
    }
    // The interface message goes out even without game data.
    player::Send(kGameMenu, "update_game_interface");
}
