// ParticleTestSupport.h - the particle manager started on tables written into a temporary game
// folder (no renderer, no materials), and small helpers to add particles and read what they draw.
#pragma once
#include "Render/particles/PParticleRenderObject.h"
#include "Render/particles/PParticlesManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A description of that type and life at position with that start size; nothing else set.
SPParticleDesc Desc(const std::string& type, float life, const Vec3& position = Vec3(), float size = 0.5f);
// What the object writes into a batch starting at base (indices into *indices when given).
std::vector<SPVertex> Fill(CPParticleRenderObject& object, uint16_t base = 0, std::vector<uint16_t>* indices = nullptr);
// Publishes a camera at eye looking along +y with z up: its right axis is -x, its up axis +z.
void LookFrom(const Vec3& eye);
inline void LookAlongY() { LookFrom(Vec3(0, -10, 0)); }

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the four tables and starts the manager; false when it refuses.
    bool StartWith(const std::string& particles, const std::string& spots = "", const std::string& emitters = "",
                   const std::string& flames = "");

    CPTempDir                 game;
    CPLogCapture              log;
    CPPtr<CPParticlesManager> manager;
};
