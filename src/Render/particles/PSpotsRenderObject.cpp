/*
 * Ground spots of one type. AddParticle stores each spot's quad in m_quads at the same index as
 * the spot in m_particles, and the quad never moves afterwards. Update ages and culls the spots,
 * compacting both containers with one write index so they stay in step. FillBuffers only recolours
 * the stored quads from each spot's age and copies them out, four vertices and six indices per
 * spot.
 */
#include "Render/particles/PSpotsRenderObject.h"

#include "Render/cameras/PCurrentCamera.h"
#include "core/PGlobalTimer.h"

#include <cmath>
#include <utility>

namespace {

// The atlas frame of a spot: the integer part of velocity x, held inside the frames.
int32_t SpotFrame(float value, int32_t frameCount)
{
    // The negated test also sends NaN to frame 0. For example, with 4 frames, 2.7 gives frame 2
    // and 9 gives frame 3.
    if (!(value >= 0.0f))
        return 0;
    if (value >= float(frameCount - 1))
        return frameCount - 1;
    return int32_t(value);
}

D3DCOLOR SpotColour(const SPParticle& p)
{
    // Opaque white unless the spot fades and its age is past 60 % of its life (life - 0.4 x life).
    if (!p.fade || !(p.age > p.life - 0.4f * p.life))
        return 0xFFFFFFFF;
    // From the end of life on, or when the comparison fails on NaN, the spot is fully transparent
    // black.
    if (!(p.life > p.age))
        return 0;
    // For example, life 10 and age 8 give 2 x 256 / 10 x 2.5 = 128, so alpha 128.
    const float a = (p.life - p.age) * 256.0f / p.life * 2.5f;
    // The value goes through int32_t only below 2^31; larger values give alpha 0.
    const uint32_t alpha = a < 2147483648.0f ? uint32_t(int32_t(a)) & 0xFFu : 0u;
    return alpha << 24;
}

} // namespace

void CPSpotsRenderObject::AddParticle(const SPParticle& particle)
{
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float s = particle.size;
    // velocity.z is the spot's turn about the vertical axis in radians.
    const float c = std::cos(particle.velocity.z), n = std::sin(particle.velocity.z);
    float left, top, across, down;
    FrameRect(HasAtlas() ? SpotFrame(particle.velocity.x, GetFrameCount()) : 0, left, top, across, down);
    const float uv[4][2] = {{left, top}, {left + across, top}, {left + across, top + down}, {left, top + down}};
    Quad quad;
    for (int k = 0; k < 4; ++k) {
        // Corners at plus or minus size, so size is half the side; size 2 makes a 4-unit square.
        const float x = kCorners[k][0] * s, y = kCorners[k][1] * s;
        SPVertex& v = quad[size_t(k)];
        v = SPVertex{};
        v.x = x * c - y * n + particle.position.x;   // row vector times rotation z, then the move
        v.y = x * n + y * c + particle.position.y;
        v.z = 0.5f;
        v.nz = 1.0f;
        // Only a placeholder; FillBuffers rewrites the colour each time it runs.
        v.diffuse = 0xFFFFFFFF;
        v.u = uv[k][0];
        v.v = uv[k][1];
    }
    m_quads.push_back(quad);
    m_particles.push_back(particle);
    m_active = true;
}

void CPSpotsRenderObject::Clear()
{
    m_quads.clear();
    CPParticleRenderObject::Clear();
}

void CPSpotsRenderObject::Update()
{
    const float dt = g_frameDelta;
    const CPPtr<CPPerspectiveCamera> camera = GetCurrentCamera();
    size_t kept = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        SPParticle& p = m_particles[i];
        if (camera) {
            const D3DXVECTOR3& eye = camera->GetEye();
            // Written as a negated inclusive test, so a NaN position is also culled. With the eye
            // at x = 100, spots with x from 20 to 180 pass on that axis.
            if (!(p.position.x >= eye.x - kKeepDistance && p.position.x <= eye.x + kKeepDistance &&
                  p.position.y >= eye.y - kKeepDistance && p.position.y <= eye.y + kKeepDistance))
                continue;
        }
        // The age is tested before it is advanced, so a spot whose age passes its life in this
        // update is still kept and drawn once more, then dropped on the next update.
        if (p.age > p.life)
            continue;
        p.age += dt;
        // kept never exceeds i, so survivors move down in order, each quad moving with its spot.
        if (kept != i) {
            m_particles[kept] = std::move(p);
            m_quads[kept] = m_quads[i];
        }
        ++kept;
    }
    m_particles.resize(kept);
    m_quads.resize(kept);
    // An emptied object clears its flag, and the manager's Execute then drops it from the active
    // list.
    if (m_particles.empty())
        m_active = false;
}

void CPSpotsRenderObject::FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex)
{
    // Two triangles per quad, 0-1-2 and 0-2-3.
    static const uint16_t kPattern[6] = {0, 1, 2, 0, 2, 3};
    uint16_t base = baseVertex;
    // The caller's buffers must hold four vertices and six indices for every spot.
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Quad& quad = m_quads[i];
        // Computed from the current age on every call and written back into the stored quad as
        // well as the output.
        const D3DCOLOR colour = SpotColour(m_particles[i]);
        for (int k = 0; k < 4; ++k) {
            quad[size_t(k)].diffuse = colour;
            vertices[k] = quad[size_t(k)];
        }
        for (int k = 0; k < 6; ++k)
            indices[k] = uint16_t(base + kPattern[k]);
        vertices += 4;
        indices += 6;
        base = uint16_t(base + 4);
    }
}
