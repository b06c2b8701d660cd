// PSPlazma.h - the plasma bolt (keyword "s_plazma"): a flat textured square that flies straight
// at a fixed speed, spanned by the flight direction and the side that turns it toward the eye.
// Each frame its step is tested against the level by side (CPShotHit); the first hit pushes the
// object's rigid body by 150 along the flight at the hit point (an object without one is only
// damaged), damages it (on either side, whatever it is) with the bolt's own damage, spawns the
// hit effect there facing the face hit, and ends the bolt. A bolt that has flown more than 150
// units without a hit ends with the hit effect facing up. The launch value is handed on to the
// hit effect; it does not replace the damage.
//
// The square is the shot's own drawable, its four world vertices written each frame:
// P - wD + wS, P + wD + wS, P + wD - wS, P - wD - wS with texture corners (0, 1), (0, 0), (1, 0),
// (1, 1): v runs from the front (0) to the back (1) of the bolt.
//
// Parameters (fourteen): side ("enemy" or any other word); speed; damage; half size; texture;
// effect; material layer; five spare numbers; hit effect (a weapons.dat name); sound.
//
// Without a current level the bolt finishes at once. Nothing is allocated in flight.
#pragma once
#include "Render/objects/PRenderObject.h"
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPLevel;

class CPSPlazma : public CPShot {
public:
    static constexpr int   kParamCount = 14;
    static constexpr float kRange = 150.0f;
    static constexpr float kImpulse = 150.0f;    // push along the flight at the hit point

    explicit CPSPlazma(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // One frame; false at the first hit, beyond the range, or without a level.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    // Starts at position along direction; the owner is not kept.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetSpeed() const { return m_speed; }
    float GetDamage() const { return m_damage; }
    float GetHalfSize() const { return m_halfSize; }
    float GetTravelled() const { return m_travelled; }
    bool  IsPlayerShot() const { return m_playerShot; }
    const Vec3& GetPosition() const { return m_startPosition; }
    const std::string& GetHitEffect() const { return m_hitEffect; }
    std::vector<std::string> ListSpawnedNames() const override { return {m_hitEffect}; }
    const CPPtr<CPRenderObject>& GetSquare() const { return m_square; }

private:
    bool Hit(const SPLevelQuery& query);

    float       m_halfSize = 0.0f;
    float       m_speed = 0.0f;
    float       m_travelled = 0.0f;
    bool        m_playerShot = true;
    float       m_damage = 0.0f;
    std::string m_texture;
    std::string m_effect;
    int         m_layer = 0;
    std::string m_hitEffect;
    CPPtr<CPRenderObject> m_square;              // the node's drawable (a clone's own copy)
};
