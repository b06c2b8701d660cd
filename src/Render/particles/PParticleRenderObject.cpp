/*
 * Keeps one particle type's live particles, steps their motion and life each frame, and compacts
 * the dead out in place. FillBuffers writes one camera-facing quad per particle into the batch
 * buffers. SetAtlas precomputes per-frame texture offsets and AddKeys appends colour and size
 * keyframes. FillBuffers takes each particle's colour from the keyframes, the fade or plain white,
 * and its texture rectangle from the atlas frame its age reaches.
 */
#include "Render/particles/PParticleRenderObject.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/particles/PParticlesManager.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"

#include <cmath>
#include <utility>

namespace {

// The low 8 bits of the integer part of value; values no 32-bit integer holds give 0.
uint32_t LowByte(float value)
{
    // The negated comparison also sends NaN to 0, and the bounds keep the int32_t conversion
    // defined; e.g. 254.9 gives 254, and 300 gives 44 (300 & 0xFF).
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return uint32_t(int32_t(value)) & 0xFFu;
}

// Where in its life the keyframes see the particle: age / life; the end for a life of 0 or less.
float KeyTime(const SPParticle& p)
{
    // E.g. age 0.5 of a life of 2 gives 0.25.
    return p.life > 0.0f ? p.age / p.life : 1.0f;
}

// Fading without keyframes: alpha (life - age) x 256 / life, at most 255, over white.
D3DCOLOR FadeColour(const SPParticle& p)
{
    uint32_t alpha = 0;
    if (p.life > p.age) {                        // then life > 0: age never falls below 0
        // E.g. life 2, age 0.5: 1.5 x 256 / 2 = 192. At age 0 the raw value is 256, which the cap
        // turns into 255 rather than letting LowByte wrap it to 0.
        const float a = (p.life - p.age) * 256.0f / p.life;
        alpha = a >= 255.0f ? 255u : LowByte(a);
    }
    return (alpha << 24) | 0x00FFFFFFu;
}

// The atlas frame a particle shows: the integer part of rate x age, wrapped into the frames.
int32_t AtlasFrame(const SPParticle& p, int32_t frameCount)
{
    // A negative or NaN product, or a single frame, shows frame 0. E.g. with 4 frames, rate 2 and
    // age 2.6: floor(5.2) = 5, and 5 mod 4 = 1.
    const double frame = std::floor(double(p.frameRate) * double(p.age));
    if (!(frame >= 0.0) || frameCount <= 1)
        return 0;
    return int32_t(std::fmod(frame, double(frameCount)));
}

} // namespace

// Starts with one-entry frame tables, matching the state SetAtlas resets to.
CPParticleRenderObject::CPParticleRenderObject() : CPRenderObject(nullptr), m_frameLeft(1, 0.0f), m_frameTop(1, 0.0f) {}

void CPParticleRenderObject::SetAtlas(int32_t columns, int32_t rows, const std::string& name)
{
    // Resets to no atlas first, so a rejected or 1 x 1 request keeps no frames from an earlier
    // call.
    m_hasAtlas = false;
    m_columns = m_rows = m_frameCount = 1;
    m_stepAcross = m_stepDown = 1.0f;
    m_frameLeft.assign(1, 0.0f);
    m_frameTop.assign(1, 0.0f);
    if (columns == 1 && rows == 1)
        return;
    // kMaxAtlasSide bounds the frame count at 65536, so columns x rows cannot overflow.
    if (columns < 1 || rows < 1 || columns > kMaxAtlasSide || rows > kMaxAtlasSide) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Particles, "Particles: \"%s\" has an atlas of %d x %d frames; the whole texture is drawn",
                        name.c_str(), int(columns), int(rows));
        return;
    }
    m_hasAtlas = true;
    m_columns = columns;
    m_rows = rows;
    m_frameCount = columns * rows;
    m_stepAcross = 1.0f / float(columns);
    m_stepDown = 1.0f / float(rows);
    m_frameLeft.resize(size_t(m_frameCount));
    m_frameTop.resize(size_t(m_frameCount));
    // Frames run row by row at index j x columns + i; e.g. in a 4 x 2 atlas, frame 5 is column 1
    // of row 1, with left 0.25 and top 0.5.
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            m_frameLeft[size_t(j * columns + i)] = float(i) / float(columns);
            m_frameTop[size_t(j * columns + i)] = float(j) / float(rows);
        }
}

void CPParticleRenderObject::AddKeys(const std::vector<SPParticleKey>& keys)
{
    // Keys from several calls form one sequence that is evaluated as a whole.
    m_keys.insert(m_keys.end(), keys.begin(), keys.end());
    m_hasKeys = true;
}

void CPParticleRenderObject::FrameRect(int32_t frame, float& left, float& top, float& across, float& down) const
{
    if (!m_hasAtlas) {
        left = top = 0.0f;
        across = down = 1.0f;
        return;
    }
    // frame must be below m_frameCount here; AtlasFrame keeps it there by wrapping.
    left = m_frameLeft[size_t(frame)];
    top = m_frameTop[size_t(frame)];
    across = m_stepAcross;
    down = m_stepDown;
}

void CPParticleRenderObject::AddParticle(const SPParticle& particle)
{
    m_particles.push_back(particle);
    SPParticle& p = m_particles.back();
    // The drawn position starts at the spawn point until FillBuffers records one.
    p.lastDrawPosition = p.position;
    // The rate is frames per second of life, so the atlas plays exactly once; e.g. 8 frames over a
    // life of 2 gives a rate of 4.
    p.frameRate = p.life > 0.0f ? float(m_frameCount) / p.life : 0.0f;
    m_active = true;
}

void CPParticleRenderObject::Clear()
{
    m_particles.clear();
    m_active = false;
}

void CPParticleRenderObject::Update()
{
    // Every particle is stepped with the same frame delta: velocity first, then position with the
    // new velocity.
    const float dt = g_frameDelta;
    // kept counts survivors; each live particle is moved down over the dead ones, so the order of
    // adding holds and a single resize trims the tail.
    size_t kept = 0;
    // size() is re-read each pass, so particles appended during the walk are visited too.
    for (size_t i = 0; i < m_particles.size(); ++i) {
        SPParticle& p = m_particles[i];          // stays put while particles are appended
        p.velocity += p.acceleration * dt;
        p.position += p.velocity * dt;
        p.size += p.growth * dt;
        // This is checked before the death test, so a particle dying this frame still hands on its
        // successor once it is past half its life.
        if (p.successor && p.life * 0.5f < p.age) {
            std::unique_ptr<SPParticleDesc> successor = std::move(p.successor); // spawns once
            // The successor's stored position is an offset, made absolute here from its parent's
            // current position.
            successor->position += p.position;
            if (CPParticlesManager* manager = CPParticlesManager::GetInstance())
                manager->AddParticle(*successor);
        }
        // Age is tested before it is advanced, so a particle survives the frame in which its age
        // first exceeds its life and dies on the next Update.
        if (p.age > p.life)
            continue;                            // dies: overwritten or cut off below
        p.age += dt;
        if (p.callback)
            p.callback(p.callbackObject.Get(), &p);
        if (kept != i)
            m_particles[kept] = std::move(p);
        ++kept;
    }
    // Every index below kept now holds a survivor; the rest are dead or moved-from.
    m_particles.resize(kept);
    if (m_particles.empty())
        m_active = false;
}

D3DCOLOR CPParticleRenderObject::EvaluateKeys(const std::vector<SPParticleKey>& keys, float t, float& size)
{
    const size_t n = keys.size();
    // keys[0] is read unconditionally, so callers must pass at least one key.
    SPParticleKey k = keys[0];
    if (t <= 0.0f || n == 1) {
        k = keys[0];
    } else if (t >= 1.0f || !(t == t)) {
        k = keys[n - 1];
    } else {
        // With n keys, pair i covers t from i/(n-1) to (i+1)/(n-1), and f is the position within
        // that pair. E.g. with 3 keys at t = 0.75: span 2, i = 1, f = (0.75 - 0.5) x 2 = 0.5,
        // halfway between keys 1 and 2.
        const float span = float(n - 1);
        size_t i = size_t(span * t);
        if (i > n - 2)
            i = n - 2;                           // rounding must not reach past the last pair
        const float f = (t - float(i) / span) * span;
        const SPParticleKey& a = keys[i];
        const SPParticleKey& b = keys[i + 1];
        k = {a.alpha + (b.alpha - a.alpha) * f, a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
             a.blue + (b.blue - a.blue) * f, a.size + (b.size - a.size) * f};
    }
    size = k.size;
    // Each channel is scaled by 255 and keeps the low byte of its integer part, so 1.0 gives 255
    // and 0.5 gives 127.
    return (LowByte(k.alpha * 255.0f) << 24) | (LowByte(k.red * 255.0f) << 16) | (LowByte(k.green * 255.0f) << 8) |
           LowByte(k.blue * 255.0f);
}

void CPParticleRenderObject::FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex)
{
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static const uint16_t kPattern[6] = {0, 2, 1, 0, 3, 2};
    Vec3 right, up;                              // zero without a camera: every quad a point
    if (const CPPtr<CPPerspectiveCamera> camera = GetCurrentCamera()) {
        // The inverse view's first two rows are the camera's right and up axes in world space.
        const D3DXMATRIX& c = camera->GetInverseView();
        right = Vec3(c._11, c._12, c._13);
        up = Vec3(c._21, c._22, c._23);
    }
    uint16_t base = baseVertex;
    for (SPParticle& p : m_particles) {
        p.lastDrawPosition = p.position;
        float s = p.size + p.growth * p.age;
        D3DCOLOR colour = 0xFFFFFFFF;
        // An empty key table with the flag set falls through to the fade or white, so EvaluateKeys
        // never sees an empty table.
        if (m_hasKeys && !m_keys.empty())
            colour = EvaluateKeys(m_keys, KeyTime(p), s);
        else if (p.fade)
            colour = FadeColour(p);
        float left, top, across, down;
        FrameRect(m_hasAtlas ? AtlasFrame(p, m_frameCount) : 0, left, top, across, down);
        const float uv[4][2] = {{left, top}, {left + across, top}, {left + across, top + down}, {left, top + down}};
        for (int k = 0; k < 4; ++k) {
            const Vec3 at = p.position + right * (kCorners[k][0] * s) + up * (kCorners[k][1] * s);
            SPVertex& v = vertices[k];
            v = SPVertex{};
            v.x = at.x;
            v.y = at.y;
            v.z = at.z;
            v.diffuse = colour;
            v.u = uv[k][0];
            v.v = uv[k][1];
        }
        for (int k = 0; k < 6; ++k)
            indices[k] = uint16_t(base + kPattern[k]);
        // Each particle advances the write pointers by one quad and the base by 4, so quad n uses
        // vertices baseVertex + 4n to baseVertex + 4n + 3.
        vertices += 4;
        indices += 6;
        base = uint16_t(base + 4);
    }
}
