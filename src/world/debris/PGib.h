// PGib.h - a flying piece (keyword "gib"): a model with a physics body, thrown at its launch by
// 3 x the launch direction, carrying a particle-system trail, taken out of the physics world after
// its lifetime. A clone's body is a rigid particle (it never turns); the prototype's is not used.
// A model without physics data skips the physics steps and only lives out its time.
//
// Parameters (four, no sound): model (".rdf" as written), particle-system time step, particle
// systems ("," between), lifetime.
#pragma once
#include "world/shots/PShot.h"
#include "core/PFrameOrder.h"

#include <string>
#include <vector>

class CPGib : public CPShot {
public:
    static constexpr int   kParamCount = 4;
    static constexpr float kImpulseScale = 3.0f;
    static constexpr int   kPriority = frame_order::kDebris;

    explicit CPGib(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // False (the piece deactivated, its body removed) once the timer has passed the lifetime.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;
    std::string GetType() const override { return "gib"; }

    float GetLifetime() const { return m_lifetime; }
    float GetTimer() const { return m_timer; }

private:
    std::vector<std::string> m_systemNames;
    float                    m_lifetime = 0.0f;
    float                    m_timer = 0.0f;
    float                    m_timeStep = 0.0f;
};
