// The shipped jeep, driven by its own script from the keyboard on the shipped level 1, meets a
// lamp post, a house's corner and the fog ring's wall at an angle, at half and at full speed:
// held throttle and the lock away from the obstacle turn it free within a second, sliding along
// rather than stopping dead.
#include "JeepKeysFixture.h"

#include "physics/PPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = radians::kPi;
constexpr float kHalfWidth = 1.0f, kHalfLength = 2.2f;      // the jeep's collision box in plan

Vec3 Planar(const Vec3& v)
{
    return Vec3(v.x, v.y, 0.0f).normalize();
}

// What the car meets: a face (a point on it and its outward normal), a house's corner (its
// edge, and the outward normal of the face the car turns along) or a post (its axis and
// radius). The car comes at heading, its centre line passing `offset` to the right of the aim
// point, and turns away with `lock`.
struct SPObstacle {
    const char* what;
    Vec3        aim;                             // a point of the face, the corner, the post's axis
    Vec3        normal;                          // outward; zero for a post
    float       radius;                          // a post's or a corner's (0); < 0: a face
    float       heading;                         // radians from +x
    int         lock;                            // the key that turns away
    float       offset;                          // the centre line passes this far right of aim
};

class ObstacleGlanceTest : public JeepKeysFixture {
protected:

    // How far the car's box lies from the obstacle in plan (negative: into it).
    static float Gap(const SPObstacle& o, const CPGameObject& car)
    {
        const Vec3 f = Planar(CPLevel::ForwardAxis(car));
        const Vec3 r = Planar(RightOf(car));
        const Vec3 p(car.GetPosition().x, car.GetPosition().y, 0.0f);
        if (o.radius >= 0.0f) {
            const Vec3 d = Vec3(o.aim.x, o.aim.y, 0.0f) - p;
            const float along = std::max(0.0f, std::fabs(d.dot(f)) - kHalfLength);
            const float across = std::max(0.0f, std::fabs(d.dot(r)) - kHalfWidth);
            return std::sqrt(along * along + across * across) - o.radius;
        }
        float gap = 1e9f;
        for (float sf : {-1.0f, 1.0f})
            for (float sr : {-1.0f, 1.0f})
                gap = std::min(gap, (p + f * (sf * kHalfLength) + r * (sr * kHalfWidth) - o.aim).dot(o.normal));
        return gap;
    }

    // The car's heading against a face: degrees from along it, negative while into it.
    static float Facing(const SPObstacle& o, const CPGameObject& car)
    {
        return std::asin(std::clamp(Planar(CPLevel::ForwardAxis(car)).dot(o.normal), -1.0f, 1.0f)) * 180.0f / kPi;
    }

    // Turned away: from a face by kTurnedAway degrees since it met it (or facing away), a post
    // or a corner out of the car's way.
    static bool Free(const SPObstacle& o, const CPGameObject& car, float facingAtContact)
    {
        constexpr float kTurnedAway = 20.0f;
        const Vec3 f = Planar(CPLevel::ForwardAxis(car));
        if (o.normal.lengthSquared() > 0.0f)
            return Facing(o, car) > std::min(0.0f, facingAtContact + kTurnedAway);
        const Vec3 d = Vec3(o.aim.x, o.aim.y, 0.0f) - Vec3(car.GetPosition().x, car.GetPosition().y, 0.0f);
        return d.dot(f) < 0.0f || std::fabs(d.dot(Planar(RightOf(car)))) > kHalfWidth + o.radius + 0.2f;
    }
};

}   // namespace

TEST_F(ObstacleGlanceTest, TheJeepGlancesOffAndTurnsAwayUnderThrottleAndLock)
{
    CPPtr<CPPlayer> car = level->GetPlayer();
    ASSERT_TRUE(car);
    const float a30 = 30.0f * kPi / 180.0f, a60 = 60.0f * kPi / 180.0f;
    // lamp1 stands at (-55, -87); the north face of building1 runs along y = -63 from x = -74
    // to -66 (its north-east corner at (-66, -63)); the west wall's face stands at x = -115.
    // Headings: 0 faces east (+x), pi/2 south (+y); facing west the car's right is north.
    const SPObstacle cases[] = {
        {"lamp, half across the bumper", Vec3(-55.0f, -87.0f, 0.0f), Vec3(), 0.08f, -0.5f * kPi, kKeyD, 0.5f},
        {"lamp, at the bumper's corner", Vec3(-55.0f, -87.0f, 0.0f), Vec3(), 0.08f, -0.5f * kPi, kKeyD, 0.9f},
        {"house corner, 30 deg", Vec3(-66.0f, -63.0f, 0.0f), Vec3(), 0.0f, kPi - a30, kKeyD, 0.0f},
        {"house corner, 60 deg", Vec3(-66.0f, -63.0f, 0.0f), Vec3(), 0.0f, kPi - a60, kKeyD, 0.0f},
        {"fog wall, 30 deg", Vec3(-115.0f, -30.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), -1.0f, 0.5f * kPi + a30, kKeyA, 0.0f},
        {"fog wall, 60 deg", Vec3(-115.0f, -30.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), -1.0f, kPi - a30, kKeyA, 0.0f},
    };
    // The script's top speed is over the ground per game second; the physics runs kTimeScale
    // times faster than the game, so the car's own speed is that much less.
    const float topSpeed = gameData->FindByNameC("engine1")->carParameter1 / CPPhysics::kTimeScale;
    for (const SPObstacle& o : cases) {
        for (float share : {0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(o.what) + (share < 1.0f ? ", half speed" : ", full speed"));
            const Vec3 h(std::cos(o.heading), std::sin(o.heading), 0.0f);
            const Vec3 right(-h.y, h.x, 0.0f);
            // 9 units of run to the aim, the centre line `offset` right of it.
            const Vec3 start = o.aim - h * (9.0f + kHalfLength) + right * o.offset;
            ReleaseDrivingKeys();
            PlaceRolling(start.x, start.y, o.heading, share * topSpeed);
            if (share == 1.0f)
                keyboard.SetKey(kKeyW, true);
            int contact = -1, freed = -1;
            float travelled = 0.0f, facingAtContact = 0.0f;
            Vec3 before = car->GetPosition();
            for (int frame = 0; frame < 32 * 3; ++frame) {
                Pass();
                if (contact < 0 && Gap(o, *car) < 0.15f) {
                    contact = frame;
                    keyboard.SetKey(kKeyW, true);
                    keyboard.SetKey(o.lock, true);
                    before = car->GetPosition();
                    facingAtContact = Facing(o, *car);
                }
                if (contact >= 0 && freed < 0 && Free(o, *car, facingAtContact))
                    freed = frame;
                if (contact >= 0 && frame == contact + 32) {
                    travelled = (car->GetPosition() - before).length();
                    break;
                }
            }
            ASSERT_GE(contact, 0) << "the car met it";
            std::printf("%s, %s: turned away after %.2f s, %.1f units in the second\n", o.what,
                        share < 1.0f ? "half" : "full", freed < 0 ? -1.0 : double(freed - contact) / 32.0,
                        double(travelled));
            EXPECT_GE(freed, 0) << "turned away within a second";
            EXPECT_GT(travelled, 2.5f) << "not stopped dead";
        }
    }
}
