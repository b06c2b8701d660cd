// PSuper.h - the player's super weapon (keyword "super"): a sound from the sound table, "say_super"
// to the scripts of the category "main", and a flash over the whole screen that brightens from
// black to white within 0.2 s, holds white until the first second and fades to black by the
// second second. At the peak every live enemy takes 100 damage, once per launch whatever the
// frame rate.
//
// The flash is the node's mesh drawable: a quad at the window's corners with depth 0, top left,
// top right, bottom right, bottom left, triangles 0, 1, 2 and 0, 2, 3, under the material of
// render layer 197 (a screen layer: the interface's units, y downwards, Render/PScreenSpace.h;
// at 1024 x 768 the corners are (0, 0) and (1024, 768)) with the effect "super.fx" and no
// texture. Its corners follow the screen size settings at each launch, so a window resized
// since the start is covered whole. The flash writes the diffuse colour of the drawn
// vertices: alpha 255 and grey = the brightness truncated.
//
// Parameters (two): the sound's name in the sound table (Data\Sounds\Sounds.dat); the shot's own
// sound (write "none", or both play).
#pragma once
#include "world/shots/PShot.h"

#include <cstdint>
#include <string>
#include <vector>

class CPRenderObject;

class CPSuper : public CPShot {
public:
    static constexpr int   kParamCount = 2;
    static constexpr int   kLayer = 197;
    static constexpr const char* kEffect = "super.fx";
    static constexpr float kBrightenRate = 1000.0f;  // grey levels a second
    static constexpr float kFadeRate = 255.0f;
    static constexpr float kPeakBy = 0.2f;           // seconds
    static constexpr float kFadeFrom = 1.0f;
    static constexpr float kDarkBy = 2.0f;
    static constexpr float kDamage = 100.0f;

    enum EPPhase { kBrightening = 0, kHolding = 1, kFading = 2, kFinished = 3 };

    explicit CPSuper(const std::string& prototypeName) : CPShot(prototypeName) {}

    CPPtr<CPShot> Clone() override;
    // One step of the flash; false once it has faded.
    bool Update() override;
    bool Init(const std::vector<std::string>& params) override;
    // The base launch (empty owner), then black at the current screen corners, the sound from
    // the start (stopped and rewound when still playing) and "say_super".
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    float GetElapsed() const { return m_elapsed; }
    int   GetPhase() const { return m_phase; }
    float GetBrightness() const { return m_brightness; }
    const std::string& GetSoundName() const { return m_soundName; }
    CPRenderObject* GetQuad() const { return m_quad.Get(); }
    // The colour of a brightness: alpha 255, red, green and blue the low byte of its truncation.
    static uint32_t FlashColour(float brightness);

private:
    void PlaceCorners();                         // at the screen size settings, as they are now
    void SetColour(uint32_t colour);             // the drawn vertices'
    static void DamageEnemies();

    float                 m_elapsed = 0.0f;
    int                   m_phase = kBrightening;
    float                 m_brightness = 0.0f;
    std::string           m_soundName;
    CPPtr<CPRenderObject> m_quad;                // also the node's drawable
};
