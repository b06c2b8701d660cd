// PParticleRenderObject.h - every live particle of one particle type ("Data\particles.dat"),
// moved once a frame and drawn as camera-facing squares in one batch of the type's material.
//
// The particle manager (CPParticlesManager) makes one object per type, calls Update once a
// frame while the object holds particles, and then hands it to the render block, whose batching
// has FillBuffers write one quad (4 vertices, 6 indices) per particle into the shared buffers.
//
// A particle moves under its velocity and constant acceleration, grows linearly, fades or
// follows the type's keyframes, may play the type's texture atlas over its life, spawns its
// successor (through the manager) once it passes half its life, and may call back into game
// code every frame. It dies at the first Update that begins with its age above its life.
//
// The object has no scene node; its material comes from the manager. Particles face the
// current camera (PCurrentCamera.h); without one their quads collapse into points.
#pragma once
#include "Render/objects/PRenderObject.h"
#include "Render/particles/SPParticle.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CPParticleRenderObject : public CPRenderObject {
public:
    static constexpr int32_t kMaxAtlasSide = 256;  // more columns or rows: no atlas (logged)

    CPParticleRenderObject();                    // no owner, no atlas, no keyframes, inactive

    // --- CPDrawable: always batched, one quad per particle ---
    int32_t GetDrawMode() const override { return kDrawBatched; }
    void    SetDrawMode(int32_t) override {}     // particles are always batched
    int32_t GetVertexCount() const override { return int32_t(4 * m_particles.size()); }
    int32_t GetIndexCount() const override { return int32_t(6 * m_particles.size()); }
    // For each particle: remembers the drawn position; half-size = size + growth x age (the
    // stored size grows in Update too, so a quad grows at twice the rate); colour from the
    // keyframes at age / life (which also give the size), or the fade alpha
    // (life - age) x 256 / life (at most 255, 0 from the end of life on) over white, or opaque
    // white; atlas frame = rate x age modulo the frames. Corners (-s,-s), (+s,-s), (+s,+s),
    // (-s,+s) along the camera's right and up axes around the particle, texture corners
    // (L,T), (L+A,T), (L+A,T+D), (L,T+D), indices b, b+2, b+1, b, b+3, b+2.
    void FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex) override;

    // --- The particle operations the manager calls ---
    // One frame of every particle, in order: velocity, position, size; the successor once past
    // half life; death when age > life; otherwise age += frame delta and the callback.
    // Particles added meanwhile (a successor of the same type) are updated in the same walk.
    // An empty list clears the active flag.
    virtual void Update();
    // Appends a copy of the particle (drawn position = its position, frame rate = frames per
    // life) and sets the active flag.
    virtual void AddParticle(const SPParticle& particle);
    // Removes every particle and clears the active flag.
    virtual void Clear();

    // --- What the manager sets up from the table line ---
    // columns x rows frames; 1 x 1 is no atlas. Columns or rows below 1 or above kMaxAtlasSide
    // give no atlas either (logged under name), so no frame is ever looked up outside the tables.
    void SetAtlas(int32_t columns, int32_t rows, const std::string& name = std::string());
    void AddKeys(const std::vector<SPParticleKey>& keys); // appends; sets the keyframe flag

    bool IsActive() const { return m_active; }
    size_t GetParticleCount() const { return m_particles.size(); }
    const std::deque<SPParticle>& GetParticles() const { return m_particles; }
    bool HasAtlas() const { return m_hasAtlas; }
    int32_t GetFrameCount() const { return m_frameCount; }
    float GetFrameLeft(int32_t frame) const { return m_frameLeft[size_t(frame)]; } // frame < count, with an atlas
    float GetFrameTop(int32_t frame) const { return m_frameTop[size_t(frame)]; }
    const std::vector<SPParticleKey>& GetKeys() const { return m_keys; }

    // The colour (0xAARRGGBB) and half-size the keyframes give at t (0 start of life, 1 end);
    // the keys must not be empty.
    static D3DCOLOR EvaluateKeys(const std::vector<SPParticleKey>& keys, float t, float& size);

protected:
    // The texture rectangle of an atlas frame (no atlas: the whole texture); frame is wrapped
    // into the table by the caller.
    void FrameRect(int32_t frame, float& left, float& top, float& across, float& down) const;
    // A deque: adding a particle (a successor, or from a callback) during the walk leaves the
    // particle being handled where it is.
    std::deque<SPParticle>     m_particles;      // in the order of adding
    bool                       m_active = false;

private:
    std::vector<SPParticleKey> m_keys;
    bool                       m_hasKeys = false;
    bool                       m_hasAtlas = false;
    int32_t                    m_rows = 1;
    int32_t                    m_columns = 1;
    std::vector<float>         m_frameLeft;
    std::vector<float>         m_frameTop;
    int32_t                    m_frameCount = 1;
    float                      m_stepAcross = 1.0f;
    float                      m_stepDown = 1.0f;
};
