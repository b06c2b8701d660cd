// PSuper.cpp - the super weapon's flash.
#include "world/shots/PSuper.h"

#include "AI/AI_EntityList.h"
#include "AI/AI_Task.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PRenderObject.h"
#include "Render/PScreenSpace.h"
#include "Sound/NAudio.h"
#include "core/PGlobalTimer.h"
#include "script/PScriptManager.h"
#include "world/shots/PShotParams.h"

namespace {
// Plays the super flash as a timed phase machine. Launch resets the timer, rebuilds the
// full-screen quad at the current screen size and starts it black. Each Update advances the
// brightness by one phase step and writes its grey into the drawn vertices. All enemies are
// damaged on the single frame that leaves brightening.
constexpr uint32_t kBlack = 0xFF000000u;
const uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};
}   // namespace

uint32_t CPSuper::FlashColour(float brightness)
{
    // Truncates, then keeps the low byte for all three channels: 255.0 gives 0xFFFFFFFF and 127.9
    // gives 0xFF7F7F7F.
    const uint32_t g = uint32_t(int(brightness)) & 0xFFu;
    return 0xFF000000u | (g << 16) | (g << 8) | g;
}

bool CPSuper::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    m_soundName = p.GetString(1);
    m_quad = new CPRenderObject(this);
    SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(m_quad.Get()));
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        m_quad->SetMaterial(materials->GetMaterial(kLayer, kEffect, {}));
    PlaceCorners();
    return CPShot::Init(params);
}

CPPtr<CPShot> CPSuper::Clone()
{
    CPPtr<CPSuper> shot = CloneAs<CPSuper>();
    // Only the sound name and the quad are carried over; Launch resets the timing and the phase.
    shot->m_soundName = m_soundName;
    shot->m_quad = dynamic_cast<CPRenderObject*>(shot->GetDrawable().Get());   // the copied quad
    return shot;
}

void CPSuper::PlaceCorners()
{
    if (!m_quad)
        return;
    const CPScreenSpace space = CPScreenSpace::Current();     // the whole window, in the screen layers' units
    const float l = space.GetLeft(), t = space.GetTop(), r = space.GetRight(), b = space.GetBottom();
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    std::vector<SPVertex> vertices(4);
    for (size_t i = 0; i < 4; ++i) {
        vertices[i] = SPVertex{};
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
        vertices[i].diffuse = 0xFFFFFFFFu;
    }
    m_quad->SetGeometry(std::move(vertices), std::vector<uint16_t>(std::begin(kQuadIndices), std::end(kQuadIndices)));
}

void CPSuper::SetColour(uint32_t colour)
{
    if (!m_quad)
        return;
    for (SPVertex& v : m_quad->GetDrawnVertices())
        v.diffuse = colour;
    ClearVertexRefresh();                        // the drawn corners are screen units: keep them
}

void CPSuper::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject>, const void*)
{
    CPShot::Launch(position, direction, value, CPPtr<CPGameObject>(), nullptr);
    m_elapsed = 0.0f;
    m_phase = kBrightening;
    m_brightness = 0.0f;
    PlaceCorners();
    // Comes after PlaceCorners, whose new corners are white, so the screen starts black until the
    // first Update.
    SetColour(kBlack);
    if (CNAudio* audio = CNAudio::GetInstance())
        if (const CPPtr<CNSound> sound = audio->GetSoundByName(m_soundName)) {
            // Stopping and rewinding a sound still playing from the last launch makes it start
            // over.
            if (sound->IsPlaying()) {
                sound->Stop();
                sound->Rewind();
            }
            sound->Play(0, 0);
        }
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommandToCategory("main", "say_super", "");
}

void CPSuper::DamageEnemies()
{
    if (AI_Task* ai = AI_Task::GetInstance())
        ai->GetEntityList().DamageAll(kDamage);
}

bool CPSuper::Update()
{
    const float dt = g_frameDelta;
    m_elapsed += dt;
    bool result = true;
    switch (m_phase) {
    case kBrightening:
        m_brightness += kBrightenRate * dt;
        // Whichever comes first. At dt 0.03 the brightness is 180 at 0.18 s, and the seventh frame
        // reaches 0.21 s and snaps to 255.
        if (m_brightness >= 255.0f || m_elapsed >= kPeakBy) {
            m_brightness = 255.0f;
            m_phase = kHolding;
            // Runs only on the frame that leaves brightening, so the damage lands once per launch.
            DamageEnemies();
        }
        break;
    case kHolding:
        // Only the phase changes; the brightness stays 255 until the next frame.
        if (m_elapsed >= kFadeFrom)
            m_phase = kFading;
        break;
    case kFading:
        m_brightness -= kFadeRate * dt;
        // The time cap ends the flash by 2 s even when the brightness has not yet reached 0.
        if (m_brightness <= 0.0f || m_elapsed >= kDarkBy) {
            m_brightness = 0.0f;
            m_phase = kFinished;
            result = false;
        }
        break;
    default:
        break;
    }
    // Written every frame, including the last, so a finished flash is left black.
    SetColour(FlashColour(m_brightness));
    return result;
}
