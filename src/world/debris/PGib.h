// PGib.h - a flying piece (keyword "gib"): a model with a physics body, thrown at its launch by
// 3 x the launch direction, carrying a particle-system trail, taken out of the physics world after
// its lifetime. A clone's body is a rigid particle (it never turns); the prototype's is not used.
// A model without physics data skips the physics steps and only lives out its time.
//
// Parameters (four, no sound): model (".rdf" as written), particle-system time step, particle
// systems ("," between), lifetime.
#pragma once
#include "world/debris/PFlyingPiece.h"

#include <string>
#include <vector>

class CPGib : public CPFlyingPiece {
public:
    static constexpr int kParamCount = 4;

    explicit CPGib(const std::string& prototypeName) : CPFlyingPiece(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    bool Init(const std::vector<std::string>& params) override;

private:
    std::vector<std::string> m_systemNames;
    float                    m_timeStep = 0.0f;
};
