#include "PTextureGenerator.h"

#include "PValueNoise.h"

#include "core/PFileWriter.h"
#include "core/PRandom.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

struct SPColour {
    float r, g, b;
};

uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

using CPNoise = CPValueNoise;

// Fills the image: shade(x, y) answers a colour; alpha stays 255.
void Paint(SPImage& image, const std::function<SPColour(int, int)>& shade)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const SPColour c = shade(x, y);
            uint8_t* p = image.At(x, y);
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
        }
}

SPColour Scale(SPColour c, float f) { return {c.r * f, c.g * f, c.b * f}; }

void Camouflage(SPImage& image)
{
    const CPNoise large(128, 32, 11), fine(128, 4, 12);
    Paint(image, [&](int x, int y) {
        const float n = large.At(x, y);
        SPColour c = n > 0.25f ? SPColour{70, 82, 42} : (n < -0.3f ? SPColour{112, 104, 70} : SPColour{92, 108, 56});
        c = Scale(c, 1.0f + 0.06f * fine.At(x, y));
        if (x % 64 == 0 || y % 64 == 0)           // panel seams
            c = Scale(c, 0.55f);
        if ((x % 64 == 5 || x % 64 == 59) && (y % 16 == 8))   // rivets
            c = Scale(c, 1.35f);
        return c;
    });
}

void Tyre(SPImage& image)
{
    const CPNoise fine(128, 4, 21);
    Paint(image, [&](int x, int y) {
        SPColour c{38, 38, 40};
        if ((y / 8) % 2 == 0 && x > 16 && x < 112)
            c = {24, 24, 26};
        if (x < 6 || x > 121)
            c = {70, 70, 72};                     // the rim edge on the caps
        return Scale(c, 1.0f + 0.08f * fine.At(x, y));
    });
}

void Metal(SPImage& image)
{
    const CPNoise streaks(128, 2, 31), spots(128, 16, 32);
    Paint(image, [&](int x, int y) {
        const float v = 110 + 14 * streaks.At(x, y / 16) + 10 * spots.At(x, y);
        return SPColour{v, v + 2, v + 6};
    });
}

void Crate(SPImage& image)
{
    const CPNoise grain(128, 3, 41), knots(128, 16, 42);
    Paint(image, [&](int x, int y) {
        SPColour c{156, 110, 62};
        c = Scale(c, 1.0f + 0.08f * grain.At(x / 4, y) + 0.06f * knots.At(x, y));
        if (y % 32 < 2)
            c = Scale(c, 0.5f);                   // gaps between the planks
        const bool frame = x < 12 || x > 115 || y < 12 || y > 115;
        const bool brace = std::abs(x - y) < 8;
        if (frame || brace)
            c = Scale(SPColour{128, 86, 46}, 1.0f + 0.08f * grain.At(x, y / 4));
        if (frame && (x < 2 || x > 125 || y < 2 || y > 125))
            c = Scale(c, 0.5f);
        return c;
    });
}

void Barrel(SPImage& image)
{
    const CPNoise rust(128, 8, 51), fine(128, 2, 52);
    Paint(image, [&](int x, int y) {
        SPColour c{172, 44, 32};
        const float r = rust.At(x, y);
        if (r > 0.45f)
            c = {120, 70, 40};
        c = Scale(c, 1.0f + 0.07f * fine.At(x, y));
        const int band = y % 64;
        if (band < 6 || (band > 30 && band < 35))
            c = Scale(c, 0.6f);                   // ribs
        return c;
    });
}

void Bark(SPImage& image)
{
    const CPNoise streaks(128, 4, 61), fine(128, 2, 62);
    Paint(image, [&](int x, int y) {
        const float s = streaks.At(x, y / 8);
        SPColour c{96, 66, 40};
        c = Scale(c, 1.0f + 0.25f * s + 0.08f * fine.At(x, y));
        return c;
    });
}

void Leaves(SPImage& image)
{
    const CPNoise blots(128, 8, 71), fine(128, 2, 72);
    Paint(image, [&](int x, int y) {
        const float n = blots.At(x, y) + 0.5f * fine.At(x, y);
        return n > 0.2f ? SPColour{60, 128, 44} : (n < -0.4f ? SPColour{28, 70, 26} : SPColour{44, 100, 36});
    });
}

void Bricks(SPImage& image)
{
    const CPNoise tone(128, 16, 81), fine(128, 2, 82);
    Paint(image, [&](int x, int y) {
        const int row = y / 16;
        const int bx = (x + (row % 2) * 16) % 32;
        if (y % 16 < 2 || bx < 2)
            return SPColour{190, 184, 170};       // mortar
        SPColour c{168, 86, 64};
        return Scale(c, 1.0f + 0.12f * tone.At((x + (row % 2) * 16) / 32 * 32, row * 16) + 0.06f * fine.At(x, y));
    });
}

void Roof(SPImage& image)
{
    const CPNoise fine(128, 2, 91);
    Paint(image, [&](int x, int y) {
        SPColour c{74, 76, 88};
        if (y % 16 < 2)
            c = Scale(c, 0.6f);
        if ((x + (y / 16) * 12) % 24 < 1)
            c = Scale(c, 0.7f);
        return Scale(c, 1.0f + 0.07f * fine.At(x, y));
    });
}

void Window(SPImage& image)
{
    Paint(image, [&](int x, int y) {
        if (x < 10 || x > 117 || y < 10 || y > 117 || (x > 60 && x < 68))
            return SPColour{210, 206, 196};      // frame
        const float shine = (x + y) % 64 < 10 ? 1.5f : 1.0f;
        return Scale(SPColour{58, 84, 112}, shine);
    });
}

void Concrete(SPImage& image)
{
    const CPNoise tone(128, 16, 101), fine(128, 2, 102);
    Paint(image, [&](int x, int y) {
        const float v = 148 + 12 * tone.At(x, y) + 8 * fine.At(x, y);
        return SPColour{v, v - 2, v - 6};
    });
}

void Grass(SPImage& image)
{
    const CPNoise patches(128, 32, 111), tufts(128, 4, 112), fine(128, 1, 113);
    Paint(image, [&](int x, int y) {
        const float p = patches.At(x, y);
        SPColour c = p > 0.35f ? SPColour{118, 104, 66} : SPColour{78, 118, 50};
        return Scale(c, 1.0f + 0.12f * tufts.At(x, y) + 0.06f * fine.At(x, y));
    });
}

void Glow(SPImage& image)
{
    const float half = float(image.width) / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            uint8_t* p = image.At(x, y);
            p[0] = 255;
            p[1] = Byte(220 + 35 * a);
            p[2] = Byte(150 + 105 * a * a);
            p[3] = Byte(255 * a * a);
        }
}

// Haze for the fog wall: blue-grey (the renderer's glow lifts it to a pale haze), thick (opaque) at the left edge (u = 0, where a fog
// sheet meets the level's edge) and clear from 85 % of the width on, so that the texture's wrap
// leaves no seam where the sheet ends; soft wisps in between.
void Fog(SPImage& image)
{
    const CPNoise wisps(64, 8, 141);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float u = float(x) / float(image.width - 1) / 0.85f;
            const float thick = 1.0f - std::clamp(u + 0.1f * wisps.At(x, y) * (1.0f - u), 0.0f, 1.0f);
            const float a = thick * thick * (3.0f - 2.0f * thick);
            uint8_t* p = image.At(x, y);
            p[0] = Byte(84 + 16 * a);
            p[1] = Byte(92 + 16 * a);
            p[2] = Byte(106 + 14 * a);
            p[3] = Byte(230 * a);
        }
}

void Sky(SPImage& image)
{
    const CPNoise clouds(64, 8, 121);
    Paint(image, [&](int x, int y) {
        const float t = float(y) / float(image.height - 1);   // 0 at the top, 1 at the horizon
        const SPColour top{78, 128, 196}, haze{196, 212, 224};
        SPColour c{top.r + (haze.r - top.r) * t, top.g + (haze.g - top.g) * t, top.b + (haze.b - top.b) * t};
        const float cloud = std::clamp(clouds.At(x, y * 3) * 1.5f - 0.3f, 0.0f, 1.0f) * (t > 0.15f && t < 0.75f ? 1.0f : 0.0f);
        return SPColour{c.r + (240 - c.r) * cloud * 0.6f, c.g + (242 - c.g) * cloud * 0.6f, c.b + (246 - c.b) * cloud * 0.6f};
    });
}

// A creature's hide: rows of rounded scales over mottled olive and rust.
void Hide(SPImage& image)
{
    const CPNoise mottle(128, 16, 131), fine(128, 2, 132);
    Paint(image, [&](int x, int y) {
        const int row = y / 16;
        const float sx = float((x + (row % 2) * 8) % 16) - 7.5f, sy = float(y % 16) - 7.5f;
        const float rim = std::clamp((sx * sx + sy * sy) / 64.0f, 0.0f, 1.0f);
        const float m = mottle.At(x, y);
        const SPColour base = m > 0.2f ? SPColour{120, 84, 48} : SPColour{92, 104, 58};
        return Scale(base, 1.1f - 0.45f * rim * rim + 0.08f * fine.At(x, y));
    });
}

void Wrong(SPImage& image)
{
    Paint(image, [&](int x, int y) {
        return ((x / 16) + (y / 16)) % 2 ? SPColour{230, 0, 200} : SPColour{24, 24, 24};
    });
}

// ---- particles ------------------------------------------------------------------------------
// Particle quads show a texture with its first row at the bottom of the quad (the corner
// (-s, -s) takes the texture's top left), so the flame and puff pictures stand on their heads:
// their base is at the top of the image.

// Fills every pixel: shade(x, y) answers colour and alpha (0..255 each).
void PaintAlpha(SPImage& image, const std::function<void(int, int, SPColour&, float&)>& shade)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            SPColour c{0, 0, 0};
            float a = 0.0f;
            shade(x, y, c, a);
            uint8_t* p = image.At(x, y);
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(a);
        }
}

// Distance from the centre of a square frame of side size at (x, y), 0 at the centre, 1 at the
// middle of an edge.
float Radius(int x, int y, int size)
{
    const float half = float(size) / 2;
    const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
    return std::sqrt(dx * dx + dy * dy);
}

// A soft round puff of cloudy density: white, tinted by the keyframes of its type.
void Smoke(SPImage& image)
{
    const CPNoise lumps(64, 8, 131), fine(64, 3, 132);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float d = Radius(x, y, image.width);
        const float body = std::clamp(1.0f - d * d, 0.0f, 1.0f);
        const float density = std::clamp(0.75f + 0.35f * lumps.At(x, y) + 0.12f * fine.At(x, y), 0.0f, 1.0f);
        const float shade = 225 + 25 * lumps.At(x + 17, y + 9);
        c = {shade, shade, shade};
        a = 255 * std::pow(body, 1.6f) * density;
    });
}

// Sandy dust: a looser, browner puff.
void Dust(SPImage& image)
{
    const CPNoise lumps(64, 6, 141), grit(64, 2, 142);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float d = Radius(x, y, image.width);
        const float body = std::clamp(1.0f - d, 0.0f, 1.0f);
        const float density = std::clamp(0.6f + 0.5f * lumps.At(x, y) + 0.2f * grit.At(x, y), 0.0f, 1.0f);
        c = Scale(SPColour{196, 168, 124}, 1.0f + 0.1f * grit.At(x + 5, y));
        a = 200 * body * body * density;
    });
}

// Four frames (an atlas of 4 x 1) of a flickering tongue of flame, base at the top: a white-
// yellow core through orange to a dark red rim, transparent around it. Drawn additively.
void Fire(SPImage& image)
{
    const int frame = image.height;              // square frames side by side
    const CPNoise flicker(frame * 4, 6, 151);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const int f = x / frame;
        const float u = (float(x % frame) + 0.5f) / float(frame) * 2.0f - 1.0f;   // -1 .. 1 across
        const float v = (float(y) + 0.5f) / float(frame);                        // 0 base .. 1 tip
        const float sway = 0.12f * std::sin(v * 4.2f + float(f) * 1.7f) * v;
        const float width = 0.55f * std::pow(std::max(0.0f, 1.0f - v), 0.65f) * (0.75f + 0.25f * std::sin(v * 3.1f)) + 0.02f;
        const float across = std::fabs(u - sway) / width;
        const float heat = std::clamp((1.0f - across) * (1.1f - 0.6f * v) + 0.25f * flicker.At(x, y + f * 13), 0.0f, 1.0f);
        const float base = std::clamp(v * 6.0f, 0.0f, 1.0f);                    // a soft foot
        if (heat > 0.66f)
            c = {255, 236 + 19 * (heat - 0.66f) / 0.34f, 150 + 90 * (heat - 0.66f) / 0.34f};
        else if (heat > 0.33f)
            c = {255, 120 + 116 * (heat - 0.33f) / 0.33f, 30 + 120 * (heat - 0.33f) / 0.33f};
        else
            c = {150 + 105 * heat / 0.33f, 30 + 90 * heat / 0.33f, 10 + 20 * heat / 0.33f};
        a = 255 * std::clamp(heat * 1.4f, 0.0f, 1.0f) * base;
    });
}

// A hot spark: a white point with a yellow halo and a faint cross of rays.
void Spark(SPImage& image)
{
    const float half = float(image.width) / 2;
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float dx = std::fabs(float(x) + 0.5f - half) / half, dy = std::fabs(float(y) + 0.5f - half) / half;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float core = std::clamp(1.0f - d * 2.5f, 0.0f, 1.0f);
        const float halo = std::clamp(1.0f - d, 0.0f, 1.0f);
        const float rays = std::clamp(1.0f - std::min(dx, dy) * 10.0f, 0.0f, 1.0f) * halo;
        const float glow = std::max(core, std::max(halo * halo * 0.6f, rays * 0.5f));
        c = {255, 200 + 55 * core, 90 + 165 * core};
        a = 255 * glow;
    });
}

// Tyre marks, an atlas of 2 x 1 lying on the ground: a rolling track of tread bars across the
// direction of travel, and a skid, smeared along it. Dark, partly transparent.
void TyreMarks(SPImage& image)
{
    const int frame = image.height;
    const CPNoise scuff(frame * 2, 3, 161);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const int f = x / frame;
        const float u = (float(x % frame) + 0.5f) / float(frame);                // across the track
        const float edge = std::clamp(std::min(u, 1.0f - u) * 10.0f, 0.0f, 1.0f);
        float density;
        if (f == 0)
            density = (y / 6) % 2 == 0 ? 0.85f : 0.35f;                           // tread bars
        else
            density = 0.6f + 0.3f * scuff.At(x, y / 6);                           // smeared skid
        c = Scale(SPColour{34, 31, 28}, 1.0f + 0.2f * scuff.At(x + 7, y));
        a = 255 * std::clamp(density + 0.15f * scuff.At(x, y), 0.0f, 1.0f) * edge;
    });
}

// The laser sight's beam: u runs along the beam (bright at the gun, thinning out toward the
// far end), v across it (a hot red core with a soft glow to both edges).
void Lazer(SPImage& image)
{
    const float w = float(image.width), h = float(image.height);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float u = (float(x) + 0.5f) / w;
        const float across = std::fabs((float(y) + 0.5f) / h - 0.5f) * 2.0f;   // 0 centre, 1 edge
        const float core = std::clamp(1.0f - across * 4.0f, 0.0f, 1.0f);
        const float glow = std::clamp(1.0f - across, 0.0f, 1.0f);
        const float fade = std::clamp(1.2f - u, 0.0f, 1.0f);
        c = {255, 40 + 215 * core, 30 + 200 * core};
        a = 255 * std::max(core, glow * glow * 0.5f) * fade;
    });
}

// A spent cartridge case seen from the side: a brass tube with a darker rim, on clear ground.
void Gilze(SPImage& image)
{
    const float n = float(image.width);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float u = (float(x) + 0.5f) / n, v = (float(y) + 0.5f) / n;
        const bool inside = u > 0.3f && u < 0.7f && v > 0.15f && v < 0.85f;
        const float shine = 1.0f - std::fabs(u - 0.45f) * 3.0f;
        const SPColour brass{200, 160, 60};
        c = Scale(brass, std::clamp(0.7f + 0.5f * shine, 0.4f, 1.2f));
        if (v > 0.75f)
            c = Scale(brass, 0.6f);              // the rim
        a = inside ? 255.0f : 0.0f;
    });
}

// A tracer streak, u along it (0 the tail, 1 the head), v across: a white-hot core inside a
// coloured glow, both fading toward the tail and brightest just behind the head. Drawn additively
// (trasser.fx) and clamped, so the fading head coordinate dims the whole streak.
void Streak(SPImage& image, SPColour glow)
{
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float u = (float(x) + 0.5f) / float(image.width);
        const float v = std::fabs((float(y) + 0.5f) / float(image.height) * 2.0f - 1.0f);   // 0 centre, 1 edge
        const float along = (0.15f + 0.85f * std::pow(u, 1.3f)) * std::clamp((1.0f - u) * 30.0f, 0.0f, 1.0f);
        const float core = std::clamp(1.0f - v * 2.2f, 0.0f, 1.0f);
        const float halo = std::clamp(1.0f - v, 0.0f, 1.0f);
        c = {glow.r + (255 - glow.r) * core, glow.g + (255 - glow.g) * core, glow.b + (255 - glow.b) * core};
        a = 255 * along * std::max(core, halo * halo * 0.7f);
    });
}
void PlayerStreak(SPImage& image) { Streak(image, {255, 190, 70}); }
void EnemyStreak(SPImage& image) { Streak(image, {255, 70, 60}); }

// The explosion's flipbook, a sheet of 4 x 4 frames read row by row: a white-hot ball that swells
// into an orange, lumpy fireball and thins into dark red wisps. Drawn additively.
void ExplosionSheet(SPImage& image)
{
    constexpr float kLayerShare = 0.4f;
    const int frame = image.width / 4;
    const CPNoise lumps(image.width, 8, 171), fine(image.width, 3, 172);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const int f = (y / frame) * 4 + x / frame;
        const float t = float(f) / 15.0f;        // 0 first frame .. 1 last
        const float d = Radius(x % frame, y % frame, frame);
        const float reach = 0.35f + 0.6f * std::sqrt(t);
        const float edge = d / reach + 0.25f * lumps.At(x, y) + 0.08f * fine.At(x, y);
        const float body = std::clamp(1.0f - edge, 0.0f, 1.0f);
        const float heat = std::clamp(body * (1.6f - 1.3f * t), 0.0f, 1.0f);
        if (heat > 0.6f)
            c = {255, 220 + 35 * (heat - 0.6f) / 0.4f, 120 + 120 * (heat - 0.6f) / 0.4f};
        else if (heat > 0.25f)
            c = {255, 110 + 110 * (heat - 0.25f) / 0.35f, 20 + 100 * (heat - 0.25f) / 0.35f};
        else
            c = {120 + 135 * heat / 0.25f, 30 + 80 * heat / 0.25f, 10 + 10 * heat / 0.25f};
        // The layers add up (three to five of them, light.fx): each adds a part, so that the
        // stack stays orange with a white-hot core rather than burning out to white.
        a = 255 * kLayerShare * std::clamp(body * 2.0f, 0.0f, 1.0f) * (1.0f - 0.6f * t);
    });
}

// The explosion's glow: a wide, soft disc, warm orange with a pale centre.
void GlowShot(SPImage& image)
{
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float glow = std::clamp(1.0f - Radius(x, y, image.width), 0.0f, 1.0f);
        c = {255, 160 + 80 * glow, 70 + 130 * glow};
        a = 255 * glow * glow * glow;
    });
}

// Four splashes side by side (an atlas of 4 x 1, lying on the ground): irregular blots with a
// few drops around them, in one colour.
void Splash(SPImage& image, SPColour colour, uint32_t seed)
{
    const int frame = image.height;
    const CPNoise lumps(image.width, 6, seed), drops(image.width, 2, seed + 1);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float d = Radius(x % frame, y, frame);
        const float blot = 0.55f + 0.3f * lumps.At(x, y) - d;
        const float drop = drops.At(x, y) > 0.7f && d < 0.95f ? 1.0f : 0.0f;
        c = Scale(colour, 1.0f + 0.15f * lumps.At(x + 3, y));
        a = 230 * std::clamp(std::max(blot * 6.0f, drop), 0.0f, 1.0f);
    });
}
void BloodSpot(SPImage& image) { Splash(image, {120, 8, 6}, 181); }
void OilSpot(SPImage& image) { Splash(image, {22, 20, 18}, 183); }
void AlienSpot(SPImage& image) { Splash(image, {70, 170, 40}, 185); }

// A blast's scorch mark on the ground: a soot-black centre fading out in a ragged ring.
void Scorch(SPImage& image)
{
    const CPNoise ragged(image.width, 8, 191);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float d = Radius(x, y, image.width) + 0.15f * ragged.At(x, y);
        c = {28, 24, 20};
        a = 220 * std::clamp(1.0f - d, 0.0f, 1.0f);
    });
}

// ---- the creatures' skins ----------------------------------------------------------------------
// One painter for every creature's look: a base colour and a second colour laid out by a pattern.
enum class EPSkin { kSkin, kFur, kCloth, kPlate, kGlow };

void CreatureSkin(SPImage& image, SPColour base, SPColour second, EPSkin pattern, uint32_t seed)
{
    const CPNoise blotch(image.width, 16, seed), fine(image.width, 2, seed + 1), streak(image.width, 4, seed + 2);
    Paint(image, [&](int x, int y) {
        float mix = 0.0f, shade = 1.0f + 0.07f * fine.At(x, y);
        switch (pattern) {
        case EPSkin::kSkin:                      // blotches of the second colour
            mix = std::clamp(blotch.At(x, y) * 2.0f - 0.4f, 0.0f, 1.0f);
            break;
        case EPSkin::kFur:                       // long strokes running down
            mix = std::clamp(streak.At(x * 3, y / 3) * 1.5f, 0.0f, 1.0f);
            shade += 0.12f * fine.At(x * 2, y / 2);
            break;
        case EPSkin::kCloth:                     // a weave with darker seams
            mix = ((x / 2 + y / 2) % 2) ? 0.25f : 0.0f;
            if (y % 32 == 0 || x % 32 == 0)
                shade *= 0.7f;
            mix += 0.3f * std::clamp(blotch.At(x, y), 0.0f, 1.0f);
            break;
        case EPSkin::kPlate:                     // panels, seams and rivets
            mix = std::clamp(blotch.At(x, y) - 0.3f, 0.0f, 1.0f);
            if (x % 32 == 0 || y % 32 == 0)
                shade *= 0.55f;
            if (x % 32 == 4 && y % 8 == 4)
                shade *= 1.35f;
            break;
        case EPSkin::kGlow:                      // a smooth bright face with a hot centre line
            mix = std::clamp(1.0f - std::fabs(float(y) - image.height / 2.0f) / (image.height / 4.0f), 0.0f, 1.0f);
            break;
        }
        const SPColour c{base.r + (second.r - base.r) * mix, base.g + (second.g - base.g) * mix,
                         base.b + (second.b - base.b) * mix};
        return Scale(c, shade);
    });
}

// Bonus crates: a coloured panel with a pale rim and a bright diagonal band, one hue a kind.
void BonusPanel(SPImage& image, SPColour hue)
{
    const CPNoise fine(64, 2, 61);
    Paint(image, [&](int x, int y) {
        const int edge = std::min(std::min(x, y), std::min(63 - x, 63 - y));
        if (edge < 4)
            return SPColour{235, 235, 225};
        SPColour c = Scale(hue, 1.0f + 0.06f * fine.At(x, y));
        if (std::abs(x - y) < 6)
            c = Scale(c, 1.45f);
        return c;
    });
}
void BonusTime(SPImage& image) { BonusPanel(image, {50, 110, 220}); }
void BonusMoney(SPImage& image) { BonusPanel(image, {40, 170, 60}); }
void BonusArmor(SPImage& image) { BonusPanel(image, {220, 130, 30}); }
void BonusSuper(SPImage& image) { BonusPanel(image, {170, 50, 200}); }

// Mines: dark olive steel with a yellow warning ring.
void Mine(SPImage& image)
{
    const CPNoise rough(64, 4, 71);
    Paint(image, [&](int x, int y) {
        SPColour c = Scale(SPColour{70, 78, 48}, 1.0f + 0.1f * rough.At(x, y));
        if (y % 32 < 5)
            c = {210, 180, 30};
        return c;
    });
}

// The EMP's crystal: an electric blue surface crossed by bright white-blue veins of crackle.
// Drawn additively (glow.fx).
void EmpCrackle(SPImage& image)
{
    const CPNoise veins(image.width, 6, 201), fine(image.width, 2, 202);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float v = std::fabs(veins.At(x, y));
        const float bolt = std::clamp(1.0f - v * 8.0f, 0.0f, 1.0f);
        const float body = 0.45f + 0.2f * fine.At(x, y);
        c = {60 + 195 * bolt, 120 + 135 * bolt, 255};
        a = 255 * std::clamp(body + bolt, 0.0f, 1.0f);
    });
}

// The gauss beam, u along it (0 the tail, 1 the head), v across: a thin white core in a cold
// blue glow, ringed by a faint spiral of brighter bands, brightest at the head and half as bright
// at the tail. Drawn additively and clamped (trasser.fx) like the tracers' streaks: while the
// beam fades its head coordinate falls, so the brighter part goes first.
void GaussBeam(SPImage& image)
{
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float u = (float(x) + 0.5f) / float(image.width);
        const float v = std::fabs((float(y) + 0.5f) / float(image.height) * 2.0f - 1.0f);   // 0 centre, 1 edge
        const float along = (0.45f + 0.55f * u) * std::clamp((1.0f - u) * 60.0f, 0.0f, 1.0f);
        const float core = std::clamp(1.0f - v * 4.0f, 0.0f, 1.0f);
        const float halo = std::clamp(1.0f - v, 0.0f, 1.0f);
        const float rings = 0.5f + 0.5f * std::cos(u * 6.2831853f * 24.0f + v * 3.0f);
        c = {40 + 215 * core * core, 110 + 145 * core * core, 255};
        a = 255 * along * std::max(core, halo * (0.55f + 0.3f * rings));
    });
}

// A plasma bolt seen from above, v along the flight (0 the front, 1 the back), u across: a round
// white-hot head in a coloured glow trailing a short fading tail. Drawn additively.
void PlazmaBolt(SPImage& image, SPColour glow)
{
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const float dx = (float(x) + 0.5f) / float(image.width) * 2.0f - 1.0f;
        const float dy = (float(y) + 0.5f) / float(image.height) * 2.0f - 1.0f;   // -1 front, 1 back
        const float head = std::sqrt(dx * dx + (dy + 0.35f) * (dy + 0.35f)) / 0.6f;
        const float tail = dy > -0.35f ? std::fabs(dx) / (0.45f * (1.0f - (dy + 0.35f) / 1.35f) + 0.01f) : 2.0f;
        const float core = std::clamp(1.4f - head * 2.0f, 0.0f, 1.0f);
        const float body = std::max(std::clamp(1.2f - head, 0.0f, 1.0f),
                                    std::clamp(1.0f - tail, 0.0f, 1.0f) * std::clamp(1.0f - dy, 0.0f, 1.0f) * 0.7f);
        c = {glow.r + (255 - glow.r) * core, glow.g + (255 - glow.g) * core, glow.b + (255 - glow.b) * core};
        a = 255 * std::clamp(std::max(core, body), 0.0f, 1.0f);
    });
}
void PlayerBolt(SPImage& image) { PlazmaBolt(image, {80, 255, 160}); }
void EnemyBolt(SPImage& image) { PlazmaBolt(image, {255, 60, 200}); }

// The plasma charge's sprite sheet, four frames side by side (an atlas of 4 x 1): a green-white
// wisp of crackling plasma whose lumps turn a quarter further each frame, so that the sprites
// seem to boil as they gather. Drawn additively.
void PlazmaCharge(SPImage& image)
{
    const int frame = image.height;
    const CPNoise lumps(image.width, 6, 201);
    PaintAlpha(image, [&](int x, int y, SPColour& c, float& a) {
        const int f = x / frame;
        const float half = float(frame) / 2;
        const float dx = (float(x % frame) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float turn = std::atan2(dy, dx) + 1.5707963f * float(f);
        const float arms = 0.5f + 0.5f * std::cos(3.0f * turn + 4.0f * d);
        const float body = std::clamp(1.0f - d * (1.1f - 0.35f * arms) + 0.15f * lumps.At(x, y), 0.0f, 1.0f);
        const float core = std::clamp(1.0f - d * 2.5f, 0.0f, 1.0f);
        c = {90 + 165 * core, 255, 170 + 85 * core};
        a = 255 * std::max(core, body * body * (0.5f + 0.5f * arms));
    });
}

// The demo levels' scenery: weathered stone for the rocks, rusty painted steel for the water
// towers, silos and tank traps.
void Rock(SPImage& image)
{
    const CPNoise strata(128, 16, 401), lumps(128, 8, 402), fine(128, 2, 403);
    Paint(image, [&](int x, int y) {
        const float layer = std::sin(float(y) * 0.3f + strata.At(x, y) * 3.0f);
        const float v = 118 + 16 * lumps.At(x, y) + 8 * layer + 7 * fine.At(x, y);
        SPColour c{v + 6, v, v - 8};
        if (std::fabs(lumps.At(x, y)) < 0.03f)     // dark cracks
            c = Scale(c, 0.55f);
        return c;
    });
}

void Rust(SPImage& image)
{
    const CPNoise blotches(128, 16, 411), fine(128, 2, 412), streaks(128, 4, 413);
    Paint(image, [&](int x, int y) {
        const float r = blotches.At(x, y) + 0.3f * streaks.At(x, y / 6);
        SPColour c = r > 0.15f ? SPColour{140, 74, 40} : SPColour{92, 104, 96};   // rust on grey paint
        if (y % 32 < 2)                            // plate seams
            c = Scale(c, 0.6f);
        return Scale(c, 1.0f + 0.1f * fine.At(x, y));
    });
}

struct SPRecipe {
    const char* name;
    int         size;                            // width
    bool        alpha;
    void (*paint)(SPImage&);
    int         height = 0;                      // 0: square
};

const SPRecipe kRecipes[] = {
    {"jeep_body.tga", 128, false, Camouflage}, {"jeep_tyre.tga", 128, false, Tyre},
    {"metal.tga", 128, false, Metal},          {"crate.tga", 128, false, Crate},
    {"barrel.tga", 128, false, Barrel},        {"bark.tga", 128, false, Bark},
    {"leaves.tga", 128, false, Leaves},        {"bricks.tga", 128, false, Bricks},
    {"roof.tga", 128, false, Roof},            {"window.tga", 128, false, Window},
    {"concrete.tga", 128, false, Concrete},    {"grass.tga", 128, false, Grass},
    {"glow.tga", 64, true, Glow},              {"sky.tga", 64, false, Sky},
    {"fog.tga", 64, true, Fog},
    {"smoke.tga", 64, true, Smoke},            {"dust.tga", 64, true, Dust},
    {"fire.tga", 256, true, Fire, 64},         {"spark.tga", 32, true, Spark},
    {"tyre_marks.tga", 128, true, TyreMarks, 64},
    {"hide.tga", 128, false, Hide},            {"wrong.tga", 64, false, Wrong},
    {"lazer.tga", 64, true, Lazer, 16},        {"gilze.tga", 16, true, Gilze},
    {"trasser.tga", 128, true, PlayerStreak, 16}, {"trasser_enemy.tga", 128, true, EnemyStreak, 16},
    {"explosion.tga", 256, true, ExplosionSheet}, {"glow_shot.tga", 64, true, GlowShot},
    {"blood_spot.tga", 256, true, BloodSpot, 64}, {"oil_spot.tga", 256, true, OilSpot, 64},
    {"alien_spot.tga", 256, true, AlienSpot, 64}, {"scorch.tga", 64, true, Scorch},
    // the creatures (docs/ai-data.md)
    {"cybe_plate.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {150, 156, 168}, {96, 104, 120}, EPSkin::kPlate, 301); }},
    {"cybe_eye.tga", 32, false, [](SPImage& i) { CreatureSkin(i, {150, 20, 10}, {255, 90, 60}, EPSkin::kGlow, 303); }},
    {"anubis_skin.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {34, 30, 40}, {60, 52, 70}, EPSkin::kSkin, 305); }},
    {"gold.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {214, 168, 50}, {250, 216, 110}, EPSkin::kPlate, 307); }},
    {"pgirl_suit.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {226, 84, 160}, {250, 140, 200}, EPSkin::kCloth, 309); }},
    {"skin_tan.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {206, 150, 112}, {180, 120, 90}, EPSkin::kSkin, 311); }},
    {"skin_pale.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {214, 200, 190}, {180, 160, 160}, EPSkin::kSkin, 313); }},
    {"junkie_cloth.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {96, 48, 130}, {60, 30, 84}, EPSkin::kCloth, 315); }},
    {"coat_blue.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {44, 70, 150}, {30, 46, 100}, EPSkin::kCloth, 317); }},
    {"hat_brown.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {96, 64, 36}, {70, 46, 26}, EPSkin::kCloth, 319); }},
    {"rags.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {104, 96, 78}, {60, 56, 44}, EPSkin::kCloth, 321); }},
    {"skin_rot.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {132, 150, 128}, {96, 104, 70}, EPSkin::kSkin, 323); }},
    {"glove_red.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {200, 30, 30}, {240, 70, 60}, EPSkin::kSkin, 325); }},
    {"hide_red.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {140, 54, 40}, {96, 34, 30}, EPSkin::kSkin, 327); }},
    {"fur_orange.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {220, 110, 30}, {160, 70, 20}, EPSkin::kFur, 329); }},
    {"paint_white.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {228, 234, 240}, {180, 200, 220}, EPSkin::kPlate, 331); }},
    {"ice_glass.tga", 32, false, [](SPImage& i) { CreatureSkin(i, {90, 170, 230}, {190, 240, 255}, EPSkin::kGlow, 333); }},
    {"paint_yellow.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {230, 190, 30}, {150, 120, 40}, EPSkin::kPlate, 335); }},
    {"skin_sick.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {150, 180, 70}, {110, 140, 40}, EPSkin::kSkin, 337); }},
    {"boil.tga", 32, false, [](SPImage& i) { CreatureSkin(i, {220, 200, 80}, {255, 240, 160}, EPSkin::kGlow, 339); }},
    {"fur_sand.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {210, 180, 120}, {170, 140, 90}, EPSkin::kFur, 341); }},
    {"fur_dark.tga", 64, false, [](SPImage& i) { CreatureSkin(i, {60, 44, 36}, {30, 24, 20}, EPSkin::kFur, 343); }},
    {"bone.tga", 32, false, [](SPImage& i) { CreatureSkin(i, {230, 220, 190}, {200, 190, 160}, EPSkin::kSkin, 345); }},
    {"bonus_time.tga", 64, false, BonusTime},   {"bonus_money.tga", 64, false, BonusMoney},
    {"bonus_armor.tga", 64, false, BonusArmor}, {"bonus_super.tga", 64, false, BonusSuper},
    {"mine.tga", 64, false, Mine},
    {"emp.tga", 128, true, EmpCrackle},
    {"gauss.tga", 256, true, GaussBeam, 16},
    {"plazma.tga", 64, true, PlayerBolt},        {"plazma_enemy.tga", 64, true, EnemyBolt},
    {"plazma_charge.tga", 256, true, PlazmaCharge, 64},
    {"rock.tga", 128, false, Rock},            {"rust.tga", 128, false, Rust},
};

} // namespace

std::vector<std::string> CPTextureGenerator::GetNames()
{
    std::vector<std::string> names;
    for (const SPRecipe& recipe : kRecipes)
        names.push_back(recipe.name);
    return names;
}

bool CPTextureGenerator::Make(const std::string& name, SPImage& image, bool& alpha)
{
    for (const SPRecipe& recipe : kRecipes) {
        if (name == recipe.name) {
            image = SPImage(recipe.size, recipe.height ? recipe.height : recipe.size);
            alpha = recipe.alpha;
            recipe.paint(image);
            return true;
        }
    }
    return false;
}

bool CPTextureGenerator::SaveAll()
{
    std::error_code error;
    std::filesystem::create_directories("Data/Textures", error);
    for (const SPRecipe& recipe : kRecipes) {
        SPImage image;
        bool alpha = false;
        Make(recipe.name, image, alpha);
        const std::vector<uint8_t> bytes = CPImageWriter::Tga(image, alpha);
        CPFileWriter writer(std::string("Data\\Textures\\") + recipe.name);
        if (writer.Write(bytes.data(), int(bytes.size())) != 0 || writer.Save() != 0)
            return false;
    }
    return true;
}
