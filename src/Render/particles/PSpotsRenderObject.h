// PSpotsRenderObject.h - every live ground spot of one spot type ("Data\spots.dat"): tyre
// marks, scorch marks and the like, flat squares lying on the ground.
//
// A spot's quad is built once when it is added and never moves: turned about the vertical
// axis by the description's velocity z, placed at the spot's x and y, its corners at height
// 0.5 (the spot's own height is ignored), facing up. The description's velocity x picks the
// atlas frame. Each frame only the colours are rewritten: a fading spot turns black and
// transparent over the last 40 % of its life. A spot dies when its age passes its life or
// when it lies outside the 160 x 160 square around the current camera's eye.
#pragma once
#include "Render/particles/PParticleRenderObject.h"

#include <array>
#include <deque>

class CPSpotsRenderObject : public CPParticleRenderObject {
public:
    static constexpr float kKeepDistance = 80.0f; // spots further along x or y from the eye die

    CPSpotsRenderObject() = default;

    // Copies the quad of each spot with its colour: opaque white, or while fading (age past
    // 60 % of life) alpha = the low 8 bits of (life - age) x 256 / life x 2.5 over black (0 from
    // the end of life on); indices b, b+1, b+2, b, b+2, b+3.
    void FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex) override;

    // Removes spots outside the square around the camera's eye (none without a camera) and
    // spots whose age passed their life; ages the others. Spots neither move nor grow.
    void Update() override;
    // Builds the spot's quad and appends it with the spot; sets the active flag. A frame
    // number outside the atlas is held to its first or last frame.
    void AddParticle(const SPParticle& particle) override;
    void Clear() override;

    using Quad = std::array<SPVertex, 4>;
    const std::deque<Quad>& GetQuads() const { return m_quads; }

private:
    std::deque<Quad> m_quads;                    // the i-th belongs to the i-th spot
};
