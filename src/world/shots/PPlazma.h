// PPlazma.h - the plasma charge (keyword "plazma"): a ball of sprites hung on a game object (the
// owner given at launch, the plasma gun's flare) that gathers from a sphere into its centre while
// it fades in and plays a texture atlas, and at the end of its lifetime fires the shot named in
// its line from its own world position, in the object's current direction.
//
// The node draws nothing itself (kind 5); its children, one per sprite, are nodes "plazma"
// carrying a camera-facing sprite each. At launch every child takes a random point on the
// sphere of the full radius; each frame the children slide along their own rays to
// k x radius, k = (lifetime - elapsed) / lifetime, all sprites show atlas frame
// truncate(elapsed / frame time) mod frames and white with alpha 255 - (truncate(k x 255) & 255)
// (invisible at launch, opaque at the end), and the charge's parent-side matrix becomes the
// owner's world matrix, so it follows the owner as it moves and turns. The update after elapsed
// reached the lifetime fires the shot (value -1: the shot deals its own damage) and ends; a
// charge launched without an owner ends in its first update without firing. A finished charge
// lets go of its owner.
//
// Parameters (twelve): lifetime; radius; sprite count; material layer (the material is asked
// with layer + 20); texture; effect; sprite size; atlas columns; atlas rows; frame time; shot
// name (a weapons.dat name); sound. A lifetime or frame time of 0 or below, columns or rows below
// 1 or above 256, or a sprite count below 0 or above 256 refuse the line (logged).
//
// The children, the sprites and the frame table are made once by Init and copied into each
// clone; launches and updates only move and repaint them.
#pragma once
#include "Render/objects/PSprite.h"
#include "world/shots/PSExplosion.h"
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPPlazma : public CPShot {
public:
    static constexpr int   kParamCount = 12;
    static constexpr int   kLayerOffset = 20;    // the material's layer = the line's + 20
    static constexpr int   kMaxAtlasSide = 256;
    static constexpr int   kMaxSprites = 256;
    static constexpr const char* kChildName = "plazma";
    using SPFrame = CPSExplosion::SPFrame;

    explicit CPPlazma(const std::string& prototypeName);

    CPPtr<CPShot> Clone() override;
    // One frame (above); false when the charge has fired or has no owner.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    // Hangs the charge on owner at position (in the owner's frame), elapsed 0, the sprites at
    // fresh points of the full sphere showing frame 0.
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetLifetime() const { return m_lifetime; }
    float GetRadius() const { return m_radius; }
    float GetElapsed() const { return m_elapsed; }
    float GetFrameTime() const { return m_frameTime; }
    int   GetFrameCount() const { return m_frameCount; }
    const std::string& GetShotName() const { return m_shotName; }
    std::vector<std::string> ListSpawnedNames() const override { return {m_shotName}; }
    const std::vector<SPFrame>& GetFrames() const { return m_frames; }
    const std::vector<CPPtr<CPSprite>>& GetSprites() const { return m_sprites; }
    const CPPtr<CPGameObject>& GetAttached() const { return m_attached; }

private:
    void TakeSprites();                          // the sprites of the children, in order
    void Scatter(CPGameObject& child) const;     // a random point of the full sphere

    std::string                  m_shotName;
    float                        m_elapsed = 0.0f;
    float                        m_lifetime = 0.0f;
    float                        m_radius = 0.0f;
    int                          m_spriteCount = 0;
    int                          m_columns = 1;
    int                          m_rows = 1;
    float                        m_frameTime = 0.0f;
    int                          m_frameCount = 0;
    std::vector<SPFrame>         m_frames;
    std::vector<CPPtr<CPSprite>> m_sprites;
    CPPtr<CPGameObject>          m_attached;     // the owner it follows; empty in prototypes
};
