// PPlazma.cpp - the plasma charge.
#include "world/shots/PPlazma.h"

#include "Render/materials/PMaterialManager.h"
#include "base/PLog.h"
#include "core/PGlobalTimer.h"
#include "world/shots/PShotParams.h"
#include "world/shots/PShotRandom.h"
#include "world/shots/PWeaponsSystem.h"

#include <cmath>

CPPlazma::CPPlazma(const std::string& prototypeName) : CPShot(prototypeName)
{
    SetStatic(false);
}

bool CPPlazma::Init(const std::vector<std::string>& params)
{
    const CPShotParams p(params);
    // An empty drawable of the group kind means the charge node draws nothing; only its children
    // do.
    SetDrawable(kDrawableGroup, CPPtr<IPMMObject>());
    m_lifetime = p.GetFloat(1);
    m_radius = p.GetFloat(2);
    m_spriteCount = p.GetInt(3);
    const int layer = p.GetInt(4);
    const std::string& texture = p.GetString(5);
    const std::string& effect = p.GetString(6);
    const float spriteSize = p.GetFloat(7);
    m_columns = p.GetInt(8);
    m_rows = p.GetInt(9);
    m_frameTime = p.GetFloat(10);
    m_shotName = p.GetString(11);
    // This check runs before any child is made, so a refused line builds no sprites; the bounds
    // keep the frame count at most 256 x 256.
    if (!(m_lifetime > 0.0f) || !(m_frameTime > 0.0f) || m_columns < 1 || m_rows < 1 || m_columns > kMaxAtlasSide ||
        m_rows > kMaxAtlasSide || m_spriteCount < 0 || m_spriteCount > kMaxSprites) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "CPPlazma: \"%s\": lifetime %g, frame time %g, sheet %d x %d, %d sprites; line refused\n",
                        GetPrototypeName().c_str(), double(m_lifetime), double(m_frameTime), m_columns, m_rows,
                        m_spriteCount);
        return false;
    }
    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    // Without a material manager the sprites get an empty material.
    const CPPtr<CPMaterial> material =
        materials ? materials->GetMaterial(layer + kLayerOffset, effect, {texture}) : CPPtr<CPMaterial>();
    m_frameCount = m_columns * m_rows;
    m_frames = CPSExplosion::FrameTable(m_columns, m_rows);

    for (int i = 0; i < m_spriteCount; ++i) {
        CPPtr<CPGameObject> child(new CPGameObject(kChildName));
        CPPtr<CPSprite> sprite(new CPSprite(spriteSize));
        sprite->SetOwner(child);
        child->SetDrawable(kDrawableSprite, CPPtr<IPMMObject>(sprite.Get()));
        sprite->SetMaterial(material);
        Scatter(*child);
        AddChild(child);
        sprite->SetTextureRect(m_frames[0].u0, m_frames[0].v0, m_frames[0].u1, m_frames[0].v1);
    }
    TakeSprites();
    return CPShot::Init(params);
}

void CPPlazma::Scatter(CPGameObject& child) const
{
    // The point (0, 0, radius) turned by a random rotation lands on the sphere of the full radius
    // about the charge's centre.
    child.SetPosition(CPShotRandom::Turn(CPShotRandom::Rotation(), Vec3(0.0f, 0.0f, m_radius)));
    child.ClearVertexRefresh();
}

void CPPlazma::TakeSprites()
{
    // The list is rebuilt from scratch, so repeated calls leave no stale entries; children whose
    // drawable is not a sprite are passed over.
    m_sprites.clear();
    for (const CPPtr<CPGameObject>& child : GetChildren())
        if (auto* sprite = dynamic_cast<CPSprite*>(child->GetDrawable().Get()))
            m_sprites.push_back(CPPtr<CPSprite>(sprite));
}

CPPtr<CPShot> CPPlazma::Clone()
{
    CPPtr<CPPlazma> shot = CloneAs<CPPlazma>();
    shot->m_spriteCount = m_spriteCount;
    shot->m_lifetime = m_lifetime;
    shot->m_radius = m_radius;
    shot->m_columns = m_columns;
    shot->m_rows = m_rows;
    shot->m_frameTime = m_frameTime;
    shot->m_shotName = m_shotName;
    shot->m_frameCount = m_frameCount;
    shot->m_frames = m_frames;
    // The sprites are gathered from the clone's own children, so the clone's updates repaint those
    // and leave the prototype's sprites alone.
    shot->TakeSprites();
    return shot;
}

void CPPlazma::Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                      const void*)
{
    // The owner is kept here as the node to follow, while the base launch gets none.
    m_attached = owner;
    CPShot::Launch(position, direction, value, CPPtr<CPGameObject>(), nullptr);
    SetPosition(position ? *position : Vec3());
    ClearVertexRefresh();
    UpdateMatrices();
    m_elapsed = 0.0f;
    const std::vector<CPPtr<CPGameObject>>& children = GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        Scatter(*children[i]);
        children[i]->UpdateMatrices();
    }
    if (!m_frames.empty())
        for (const CPPtr<CPSprite>& sprite : m_sprites)
            sprite->SetTextureRect(m_frames[0].u0, m_frames[0].v0, m_frames[0].u1, m_frames[0].v1);
}

bool CPPlazma::Update()
{
    // A charge with no owner, or one with no frames, ends here without firing.
    if (!m_attached || m_frames.empty())
        return false;
    // A tiny frame time from the file makes the quotient infinite and the remainder NaN: frame 0.
    const float looped = std::fmod(m_elapsed / m_frameTime, float(m_frameCount));
    // Frame time 0.05, 8 frames and elapsed 0.5 give 10 mod 8 = 2, so frame 2; a result outside
    // [0, 8) falls back to frame 0.
    const SPFrame& frame = m_frames[looped >= 0.0f && looped < float(m_frameCount) ? size_t(looped) : 0];
    const float left = (m_lifetime - m_elapsed) / m_lifetime;   // 1 at launch, 0 at the end
    const float radius = left * m_radius;
    // With half the lifetime gone, k = 0.5 and fade = 127, so alpha is 255 - 127 = 128.
    const uint32_t fade = uint32_t(int(left * 255.0f)) & 0xFFu;
    const D3DCOLOR colour = D3DCOLOR(((255u - fade) << 24) | 0x00FFFFFFu);
    const std::vector<CPPtr<CPGameObject>>& children = GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        CPGameObject& child = *children[i];
        // Each child keeps its own direction from the centre and moves along it to the shrinking
        // radius.
        child.SetPosition(child.GetPosition().normalize() * radius);
        child.ClearVertexRefresh();
    }
    for (const CPPtr<CPSprite>& sprite : m_sprites) {
        sprite->SetTextureRect(frame.u0, frame.v0, frame.u1, frame.v1);
        sprite->SetColour(colour);
    }
    ClearVertexRefresh();
    // The owner's current world matrix becomes the charge's parent frame, so the launch position
    // stays fixed relative to the owner as it moves.
    SetBaseMatrix(m_attached->GetWorldMatrix());
    UpdateMatrices();

    if (m_elapsed >= m_lifetime) {
        const D3DXMATRIX& world = GetWorldMatrix();
        // The translation row of the world matrix gives the charge's world position.
        const Vec3 at(world._41, world._42, world._43);
        // The stored direction is turned by the owner's current world matrix before firing.
        m_direction = CPShotRandom::Turn(m_attached->GetWorldMatrix(), m_direction);
        m_attached.Reset();                      // a finished charge keeps nothing of its owner
        if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance())
            weapons->Spawn(m_shotName, &at, &m_direction, -1.0f, CPPtr<CPGameObject>(), nullptr);
        return false;
    }
    m_elapsed += g_frameDelta;
    // Clamping means the next update draws k = 0 exactly, with the sprites gathered at the centre
    // and opaque, and then fires.
    if (m_elapsed >= m_lifetime)
        m_elapsed = m_lifetime;
    return true;
}
