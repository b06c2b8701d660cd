// PBonus.h - a pick-up lying in the level (keyword "bonus"): it shows its model, plays its appear
// effect and waits for the player's car; when the car's centre comes within sqrt(8) units (in x
// and y, height not counted) it plays its pick-up effect, hides and gives its kind:
//   "time"  a spell of slow motion: the global time scale and the sound speed fall from 1.0 to
//           0.5 over the first 2 unscaled seconds, stay until second 18 and are back at 1.0 at
//           second 20, when the bonus ends;
//   "money" 100 more money, "change_money" with the new total to "gamemenu";
//   "armor" 50 more health, up to the car's maximum, "update_game_interface" to "gamemenu";
//   "super" one more super weapon in the active car settings while they hold fewer than three,
//           "update_game_interface" to "gamemenu".
// A bonus nobody takes vanishes with its vanish effect when its lifetime has run out.
//
// Parameters (seven): model (".rdf" added); appear, vanish and pick-up effect names; lifetime
// (seconds); kind word; sound (played when the bonus is placed). A kind word other than the four
// is logged when the line loads; such a bonus ends at its pick-up.
//
// A time bonus that is released before its slow motion has ended (a level stop clears the live
// shots) sets the time scale and the sound speed back to 1.0, so menus and the next mission do
// not run slowed.
#pragma once
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPBonus : public CPShot {
public:
    static constexpr int   kParamCount = 7;
    static constexpr float kReachSquared = 8.0f;     // horizontal distance squared to take it
    static constexpr float kMoney = 100.0f;
    static constexpr float kArmor = 50.0f;
    static constexpr int   kMaxSuperWeapons = 3;
    static constexpr float kSlowFactor = 0.5f;
    static constexpr float kFactorRate = 0.25f;      // time factor change per unscaled second
    static constexpr float kSlowedAt = 2.0f;         // unscaled seconds after the pick-up
    static constexpr float kSpeedUpAt = 18.0f;
    static constexpr float kEndAt = 20.0f;

    enum EPKind { kUnknown = -1, kTime = 0, kMoneyKind = 1, kArmorKind = 2, kSuper = 3 };
    enum EPPhase { kSlowingDown = 0, kSlow = 1, kSpeedingUp = 2 };

    explicit CPBonus(const std::string& prototypeName) : CPShot(prototypeName) {}
    // A slow motion still running is undone (time scale and sound speed 1.0).
    ~CPBonus() override;

    CPPtr<CPShot> Clone() override;
    // On the ground: the lifetime, then the pick-up test against the level's car. Taken: the
    // kind's effect, one step an update; false when it is done.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    // Places the bonus (and its body, when it has one), shows it, plays its sound (the base
    // launch, with an empty owner) and spawns the appear effect pointing up.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    // The kind of a kind word: kUnknown for any word but the four (compared exactly).
    static int KindOf(const std::string& word);

    int   GetKind() const { return m_kind; }
    const std::string& GetKindWord() const { return m_kindWord; }
    float GetLifetime() const { return m_lifetime; }
    float GetElapsed() const { return m_elapsed; }
    bool  IsOnGround() const { return m_onGround; }
    int   GetPhase() const { return m_phase; }
    float GetTimeFactor() const { return m_timeFactor; }

private:
    bool UpdateOnGround();
    bool ApplyKind();
    bool SlowMotion();
    void GiveMoney();
    void GiveArmor();
    void GiveSuperWeapon();
    void Effect(const std::string& name, float upward) const;

    std::string m_appearEffect;
    std::string m_vanishEffect;
    std::string m_pickupEffect;
    float       m_lifetime = 0.0f;
    float       m_elapsed = 0.0f;                // on the ground; after a pick-up unscaled seconds
    bool        m_onGround = false;
    int         m_phase = kSlowingDown;
    float       m_timeFactor = 1.0f;
    int         m_kind = kUnknown;
    std::string m_kindWord;
    bool        m_slowing = false;               // a slow motion of this bonus is running
};
