// PSExplosion.h - the explosion (keywords "s_explosion" and the quiet "s_explosion1"): a node at
// the blast point that plays a flipbook on a stack of camera-facing sprite layers, flashes a
// glow sprite and a point light for 0.4 s, emits two particle bursts and a centre particle,
// spawns its spawn list in random directions, and pushes, damages and (unless quiet) sets fire
// to every object within 1.5 x size. The quiet variant sets no fire and its damage raises no
// "damage" event (the enemies take it as an oil-only hit).
//
// Node tree: the explosion's node draws nothing (kind 5); its children are one sprite node per
// layer (size - i x size step, stacked i x height step along the local +Z that the update turns
// toward the eye) and the glow node (7 x (size - layers x size step), 10 units toward the eye).
// The children are found again by their recorded index, so a clone's sprites are its own.
//
// Parameters (twenty): sheet texture; spawn names ("," between); spare name; debris speed; push
// force; damage factor; columns; rows; frames per second; size; layer count; size step; height
// step; light colour r,g,b; first burst type; its count; second burst type; its count; centre
// particle type; sound. Columns or rows below 1 or above 256, a frame rate of 0 or below, a layer
// count outside 0..kMaxLayers or a burst count outside 0..kMaxBurst refuse the line (logged).
//
// Without a level the launch skips the blast and the update finishes at once.
#pragma once
#include "Render/objects/PSprite.h"
#include "platform/d3d/PD3D9.h"
#include "world/shots/PShot.h"

#include <string>
#include <vector>

class CPSExplosion : public CPShot {
public:
    static constexpr int   kParamCount = 20;
    static constexpr float kGlowTime = 0.4f;     // seconds of glow and light
    static constexpr float kBlastScale = 1.5f;   // blast radius = this x size
    static constexpr float kPushScale = 3.0f;
    static constexpr int   kLayerKey = 21;
    static constexpr int   kGlowKey = 24;
    static constexpr int   kMaxLayers = 64;      // sprite layers of one explosion

    // One flipbook frame: u min, v min, u max, v max.
    struct SPFrame {
        float u0, v0, u1, v1;
    };

    CPSExplosion(const std::string& prototypeName, bool quiet = false);

    CPPtr<CPShot> Clone() override;
    // False once the flipbook has played (or without a level); otherwise fades the glow and
    // light, turns toward the eye and shows the current frame.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    // Copies the prototype's state into target (a fresh instance of this or a derived kind).
    void CopyTo(CPSExplosion& target) const;

    // The frame table of a columns x rows sheet, row by row from the top left; empty when
    // either is below 1.
    static std::vector<SPFrame> FrameTable(int columns, int rows);

    bool IsQuiet() const { return m_quiet; }
    int  GetFrameCount() const { return m_frameCount; }
    int  GetCurrentFrame() const { return m_currentFrame; }
    float GetElapsed() const { return m_elapsed; }
    const std::vector<SPFrame>& GetFrames() const { return m_frames; }
    const std::vector<CPPtr<CPSprite>>& GetLayerSprites() const { return m_layerSprites; }
    const CPPtr<CPSprite>& GetGlowSprite() const { return m_glowSprite; }
    CPGameObject* GetGlowNode() const;
    const D3DLIGHT9& GetLight() const { return m_light; }
    const std::vector<std::string>& GetSpawnNames() const { return m_spawnNames; }
    std::vector<std::string> ListSpawnedNames() const override { return m_spawnNames; }

protected:
    // The blast of one launch at p (Rb = 1.5 x size) over what the level finds.
    void Blast(const Vec3& p);

private:
    void Emit(const Vec3& p);                     // bursts and spawns
    void TakeChildren();                          // the sprites from the recorded indices

    std::vector<std::string>     m_spawnNames;
    float                        m_debrisSpeed = 0.0f;
    float                        m_pushForce = 0.0f;
    float                        m_damageFactor = 0.0f;
    float                        m_baseColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    D3DLIGHT9                    m_light = {};
    int                          m_frameCount = 0;
    float                        m_framesPerSecond = 0.0f;
    int                          m_currentFrame = 0;
    float                        m_elapsed = 0.0f;
    int                          m_layerCount = 0;
    std::string                  m_spareName;
    std::vector<CPPtr<CPSprite>> m_layerSprites;
    CPPtr<CPSprite>              m_glowSprite;
    std::vector<SPFrame>         m_frames;
    bool                         m_smoke = false;
    float                        m_size = 0.0f;
    float                        m_lastSmokeTime = -0.07f;
    std::string                  m_centreType;
    std::string                  m_secondType;
    int                          m_secondCount = 0;
    std::string                  m_firstType;
    int                          m_firstCount = 0;
    bool                         m_quiet = false;
    std::vector<size_t>          m_layerIndex;    // of the layer nodes among the children
    size_t                       m_glowIndex = 0; // of the glow node
};
