// PCamera.h - the chase camera of a level: a perspective render camera placed behind and above
// a target point, 40 degrees from the vertical, at a distance that grows with the car's speed.
//
// The level feeds it every frame (target point, the car's heading as target yaw, the pull
// target -0.01 x speed) and calls Update; the scripts move it with SetTarget and SetYaw. The
// camera turns toward its target yaw by itself, along the shorter way, critically damped; a yaw
// set directly takes effect at once. The pull follows its target with a time constant of 0.2 s,
// so the eye settles at distance + 0.3 x speed.
//
// Ownership: the camera owns its render camera (counted) and publishes it as the current camera
// when it is made; Attach hands it to a render layer.
#pragma once
#include "Render/cameras/PPerspectiveCamera.h"
#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"

#include <string>

class CPCamera : public IPMMObject {
public:
    static constexpr float kFieldOfView = 60.0f * radians::kDegree;   // vertical
    static constexpr float kNear = 1.0f;
    static constexpr float kFar = 500.0f;
    static constexpr float kPitch = 40.0f * radians::kDegree;  // the eye's angle from the vertical
    static constexpr float kMaxStep = 0.1f;            // longest time step of one update (s)
    static constexpr float kTurnDecay = 5.7f;          // per second
    static constexpr float kPullRate = 5.0f;           // per second
    static constexpr float kPullDistance = 30.0f;      // eye distance lost per unit of pull
    static constexpr float kStartYaw = -radians::kHalfPi;

    // Distance 0, yaw -pi/2, everything else 0; a new render camera (60 degrees, 1 to 500,
    // up (0, 1, 0)) becomes the renderer's current camera.
    CPCamera();
    ~CPCamera() override;                        // releases the render camera

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPCamera"; }

    // One step with the frame delta (at most 0.1 s): turns, pulls, places the eye and rebuilds
    // the render camera's matrices and planes.
    void Update();
    // The same step with the given delta (tests and the benchmark; also capped at 0.1 s).
    void Update(float delta);
    // Hands the render camera to that layer of the renderer; nothing without a renderer.
    void Attach(int layer);
    // The render camera (counted).
    CPPtr<CPPerspectiveCamera> GetRenderCamera() const { return m_renderCamera; }

    // --- What the loader, the level and the scripts set (each marks the camera changed) ---
    void SetDistance(float distance) { m_distance = distance; m_changed = true; }
    void SetYaw(float yaw) { m_yaw = yaw; m_changed = true; }             // radians, at once
    void SetTargetYaw(float yaw) { m_targetYaw = yaw; m_changed = true; } // turned toward
    void SetPullTarget(float pull) { m_pullTarget = pull; m_changed = true; }
    void SetTarget(const Vec3& target) { m_target = target; m_changed = true; }
    void SetTurnRate(float rate) { m_turnRate = rate; m_changed = true; } // radians per second
    void MarkChanged() { m_changed = true; }

    float GetDistance() const { return m_distance; }
    float GetYaw() const { return m_yaw; }
    float GetTargetYaw() const { return m_targetYaw; }
    float GetTurnRate() const { return m_turnRate; }
    float GetPull() const { return m_pull; }
    float GetPullTarget() const { return m_pullTarget; }
    const Vec3& GetTarget() const { return m_target; }
    bool  IsChanged() const { return m_changed; }

    // The difference to that yaw the shorter way round: of d, d - 2 pi and d + 2 pi the one of
    // least size, where d = to - from.
    static float ShorterTurn(float from, float to);

private:
    float                      m_distance = 0.0f;   // eye distance at rest
    float                      m_yaw = kStartYaw;   // about z; kept in [0, 2 pi] by Update
    float                      m_targetYaw = 0.0f;  // the car's heading
    float                      m_turnRate = 0.0f;   // radians per second added to the yaw
    float                      m_pullTarget = 0.0f; // -0.01 x car speed
    float                      m_pull = 0.0f;       // follows the pull target
    bool                       m_changed = true;    // set by every setter; never cleared
    Vec3                       m_target;            // the point looked at
    CPPtr<CPPerspectiveCamera> m_renderCamera;
};
