// PGExplosion.h - the debris explosion (keyword "g_explosion"): a plain explosion (PSExplosion.h)
// that also throws a handful of pieces. Each piece is a model loaded when the prototype is built;
// at every launch each piece draws a random spin (rates in [-5, 5] radians a second, angles in
// [-pi/2, pi/2] about yaw, pitch and roll) and a random flight (2.5 to 5.5 units a second in a
// random direction). While the explosion runs the pieces fly and spin in the explosion node's
// frame (each piece node's local matrix: its yaw-pitch-roll rotation, then its offset), and every
// update that follows more than 0.04 s after the last emission lays one "gib1" particle at each
// piece's place.
//
// Node tree: the piece nodes are the first children, ahead of the layer and glow nodes, which the
// explosion finds again by their recorded indices.
//
// Parameters (twenty-one): piece models (".rdf" added, "," between); then the twenty of the
// explosion. A sheet the explosion refuses refuses the line.
#pragma once
#include "world/shots/PSExplosion.h"

#include <string>
#include <vector>

class CPGExplosion : public CPSExplosion {
public:
    static constexpr int   kParamCount = CPSExplosion::kParamCount + 1;
    static constexpr float kEmitInterval = 0.04f;   // seconds between trail emissions
    static constexpr float kTrailSize = 0.15f;
    static constexpr float kTrailLife = 0.3f;
    static constexpr const char* kTrailType = "gib1";

    explicit CPGExplosion(const std::string& prototypeName) : CPSExplosion(prototypeName, false) {}

    CPPtr<CPShot> Clone() override;
    // Flies and spins the pieces, lays their trail, then the explosion's update.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    size_t GetPieceCount() const { return m_offsets.size(); }
    const std::vector<Vec3>& GetSpinAngles() const { return m_spinAngles; }
    const std::vector<Vec3>& GetSpinRates() const { return m_spinRates; }
    const std::vector<Vec3>& GetOffsets() const { return m_offsets; }
    const std::vector<Vec3>& GetVelocities() const { return m_velocities; }
    float GetEmissionTimer() const { return m_emissionTimer; }

private:
    void PlacePieces();                          // each piece node from its record

    std::vector<Vec3> m_spinAngles;              // yaw, pitch, roll
    std::vector<Vec3> m_spinRates;
    std::vector<Vec3> m_offsets;                 // in the explosion's frame
    std::vector<Vec3> m_velocities;
    float             m_emissionTimer = 0.0f;
};
