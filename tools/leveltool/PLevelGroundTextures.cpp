#include "PLevelGroundTextures.h"

#include "PValueNoise.h"

#include "core/PFileWriter.h"
#include "core/PRandom.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

using CPGrain = CPValueNoise;

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

void Set(SPImage& image, int x, int y, float r, float g, float b)
{
    uint8_t* p = image.At(x, y);
    p[0] = Byte(r);
    p[1] = Byte(g);
    p[2] = Byte(b);
    p[3] = 255;
}

// The route: the car's start, then the checkpoints in file order.
std::vector<std::pair<float, float>> Route(const SPLevelSource& level)
{
    std::vector<std::pair<float, float>> route;
    for (const SPLevelRecord& r : level.records)
        if (CPLevelSource::BaseName(r.name) == "player")
            route.insert(route.begin(), {r.x, r.y});
    for (const SPLevelRecord& r : level.records)
        if (CPLevelSource::BaseName(r.name).compare(0, 3, "chk") == 0)
            route.push_back({r.x, r.y});
    return route;
}

// The distance from (x, y) to the nearest leg of the route; huge without one.
float RouteDistance(const std::vector<std::pair<float, float>>& route, float x, float y)
{
    float d = 1e9f;
    for (size_t i = 1; i < route.size(); ++i)
        d = std::min(d, DistanceToSegment(x, y, route[i - 1].first, route[i - 1].second, route[i].first,
                                          route[i].second));
    return d;
}

// The level position of texel (tx, ty) of an n x n map: u grows with x, v falls as y grows.
std::pair<float, float> TexelPosition(const SPLevelSource& level, int n, int tx, int ty)
{
    return {(float(tx) + 0.5f) / float(n) * level.width - level.width * 0.5f,
            level.depth * 0.5f - (float(ty) + 0.5f) / float(n) * level.depth};
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

struct SPRgb {
    float r, g, b;
};

// The colour map of the level, texel by texel: shade(tx, ty, d) with d the texel's distance
// from the route, row by row from the level's +y edge; every channel times exposure.
SPImage PaintGround(const SPLevelSource& level, float exposure,
                    const std::function<SPRgb(int tx, int ty, float route)>& shade)
{
    const std::vector<std::pair<float, float>> route = Route(level);
    const int n = CPLevelGroundTextures::kColourSize;
    SPImage image(n, n);
    for (int ty = 0; ty < n; ++ty)
        for (int tx = 0; tx < n; ++tx) {
            const auto [x, y] = TexelPosition(level, n, tx, ty);
            const SPRgb c = shade(tx, ty, RouteDistance(route, x, y));
            Set(image, tx, ty, c.r * exposure, c.g * exposure, c.b * exposure);
        }
    return image;
}

// Meadows shading into dry grass, a dirt road along the route.
SPImage Fields(const SPLevelSource& level, uint32_t seed)
{
    const int n = CPLevelGroundTextures::kColourSize;
    const CPGrain patches(n, 32, seed);
    const CPGrain mottle(n, 8, seed + 1);
    const CPGrain wobble(n, 16, seed + 2);
    return PaintGround(level, 1.0f, [&](int tx, int ty, float route) {
        // Fields: meadow green shading into dry grass, mottled.
        const float p = patches.At(tx, ty);
        const float m = mottle.At(tx, ty) * 8.0f;
        const float dry = std::clamp(p * 1.5f + 0.3f, 0.0f, 1.0f);
        float r = 70.0f + 60.0f * dry + m, g = 98.0f + 28.0f * dry + m, b = 40.0f + 14.0f * dry + m * 0.5f;
        // The road: packed earth 7 units wide, with a softer verge.
        const float d = route + wobble.At(tx, ty) * 0.8f;
        const float road = std::clamp((5.0f - d) / 1.5f, 0.0f, 1.0f);
        const float rut = m * 0.8f;
        r = r + (124.0f + rut - r) * road;
        g = g + (110.0f + rut - g) * road;
        b = b + (80.0f + rut - b) * road;
        return SPRgb{r, g, b};
    });
}

// The tyre ruts of a track: two dark lines 1.6 units either side of its middle, 0..1.
float Ruts(float d)
{
    const float off = std::fabs(d - 1.6f);
    return std::clamp(1.0f - off / 0.7f, 0.0f, 1.0f);
}

// The land effect lights the colour map and doubles it with the grain, so bright grounds are
// drawn darker than they should look, or they burn out to flat white under the sun.
constexpr float kDesertExposure = 0.78f;
constexpr float kSnowExposure = 0.74f;

// Sand under a hard sun: wind-shaded dunes, dark stony ground, pale cracked clay pans, tufts
// of scrub; the route a beaten track of darker sand with two ruts.
SPImage Desert(const SPLevelSource& level, uint32_t seed)
{
    const int n = CPLevelGroundTextures::kColourSize;
    const CPGrain dunes(n, 32, seed);
    const CPGrain stones(n, 16, seed + 1);
    const CPGrain clay(n, 64, seed + 2);
    const CPGrain grain(n, 4, seed + 3);
    const CPGrain cracks(n, 8, seed + 4);
    const CPGrain wobble(n, 16, seed + 5);
    SeedRand(seed + 6);
    return PaintGround(level, kDesertExposure, [&](int tx, int ty, float route) {
        const float g = grain.At(tx, ty) * 7.0f;
        // Dunes: ripples across the wind, light on the windward slopes.
        const float wave = std::sin(float(tx) * 0.35f + float(ty) * 0.12f + dunes.At(tx, ty) * 6.0f);
        const float shade = dunes.At(tx, ty) * 16.0f + wave * 6.0f;
        float r = 204.0f + shade + g, gr = 174.0f + shade * 0.9f + g, b = 122.0f + shade * 0.7f + g;
        // Stony ground: dark brown gravel where the stone field is high.
        const float stony = std::clamp((stones.At(tx, ty) + grain.At(tx, ty) * 0.3f - 0.3f) * 2.5f, 0.0f, 0.8f);
        r = Mix(r, 132.0f + g * 2.0f, stony);
        gr = Mix(gr, 108.0f + g * 2.0f, stony);
        b = Mix(b, 82.0f + g * 1.5f, stony);
        // Clay pans: pale, split by dark cracks.
        const float pan = std::clamp((clay.At(tx, ty) - 0.3f) * 4.0f, 0.0f, 1.0f);
        const float crack = std::fabs(cracks.At(tx, ty)) < 0.05f ? 1.0f : 0.0f;
        r = Mix(r, 226.0f - 90.0f * crack + g, pan);
        gr = Mix(gr, 212.0f - 90.0f * crack + g, pan);
        b = Mix(b, 180.0f - 80.0f * crack + g, pan);
        // Scrub: scattered olive tufts.
        if (Rand() % 90 == 0) {
            r = 96.0f + g;
            gr = 102.0f + g;
            b = 54.0f;
        }
        // The track: 8 units of packed, darker sand with its ruts, a soft edge.
        const float d = route + wobble.At(tx, ty) * 1.0f;
        const float track = std::clamp((5.0f - d) / 1.5f, 0.0f, 1.0f);
        const float rut = Ruts(d) * 26.0f;
        r = Mix(r, 160.0f - rut + g, track);
        gr = Mix(gr, 128.0f - rut + g, track);
        b = Mix(b, 90.0f - rut * 0.8f + g, track);
        return SPRgb{r, gr, b};
    });
}

// Snow in a cold light: drifts shaded blue in the hollows, frozen ponds, dark earth showing
// through on wind-swept rises; the route a ploughed lane of grey slush with dark ruts and
// banked snow on its verges.
SPImage Snow(const SPLevelSource& level, uint32_t seed)
{
    const int n = CPLevelGroundTextures::kColourSize;
    const CPGrain drifts(n, 32, seed);
    const CPGrain ponds(n, 64, seed + 1);
    const CPGrain bare(n, 16, seed + 2);
    const CPGrain grain(n, 4, seed + 3);
    const CPGrain streaks(n, 8, seed + 4);
    const CPGrain wobble(n, 16, seed + 5);
    return PaintGround(level, kSnowExposure, [&](int tx, int ty, float route) {
        const float g = grain.At(tx, ty) * 5.0f;
        const float d = route + wobble.At(tx, ty) * 1.0f;
        // Drifts: white on the rises, blue-grey in the hollows.
        const float hollow = std::clamp(-drifts.At(tx, ty) * 1.4f, 0.0f, 1.0f);
        float r = Mix(232.0f, 184.0f, hollow) + g, gr = Mix(236.0f, 196.0f, hollow) + g,
              b = Mix(242.0f, 222.0f, hollow) + g;
        // Bare earth on the windiest rises: dark brown through thin snow.
        const float earth = std::clamp((bare.At(tx, ty) + grain.At(tx, ty) * 0.4f - 0.45f) * 2.5f, 0.0f, 1.0f) *
                            (1.0f - hollow);
        r = Mix(r, 120.0f + g * 4.0f, earth * 0.6f);
        gr = Mix(gr, 112.0f + g * 4.0f, earth * 0.6f);
        b = Mix(b, 104.0f + g * 4.0f, earth * 0.6f);
        // Frozen ponds, kept off the lane: blue ice with pale streaks and a white rim.
        const float p = ponds.At(tx, ty);
        const float ice = std::clamp((p - 0.42f) * 10.0f, 0.0f, 1.0f) * std::clamp((d - 12.0f) / 4.0f, 0.0f, 1.0f);
        const float streak = std::clamp(1.0f - std::fabs(streaks.At(tx, ty)) * 6.0f, 0.0f, 1.0f) * 30.0f;
        r = Mix(r, 120.0f + streak, ice);
        gr = Mix(gr, 166.0f + streak, ice);
        b = Mix(b, 204.0f + streak * 0.7f, ice);
        // The lane: grey slush 8 units wide with dark ruts, banked white snow beside it.
        const float bank = std::clamp(1.0f - std::fabs(d - 5.5f) / 1.5f, 0.0f, 1.0f);
        r = Mix(r, 246.0f, bank * 0.8f);
        gr = Mix(gr, 248.0f, bank * 0.8f);
        b = Mix(b, 252.0f, bank * 0.8f);
        const float lane = std::clamp((4.8f - d) / 1.0f, 0.0f, 1.0f);
        const float rut = Ruts(d) * 34.0f;
        r = Mix(r, 128.0f - rut + g * 2.0f, lane);
        gr = Mix(gr, 124.0f - rut + g * 2.0f, lane);
        b = Mix(b, 122.0f - rut * 0.9f + g * 2.0f, lane);
        return SPRgb{r, gr, b};
    });
}

// A grain texture of the detail size, grey level shade(x, y) (128 is neutral).
SPImage Grey(const std::function<float(int, int)>& shade)
{
    const int n = CPLevelGroundTextures::kDetailSize;
    SPImage image(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float v = shade(x, y);
            Set(image, x, y, v, v, v);
        }
    return image;
}

// Grain around the neutral grey (128) for the fields.
SPImage FieldsDetail(int which, uint32_t seed)
{
    const int n = CPLevelGroundTextures::kDetailSize;
    const CPGrain coarse(n, which == 1 ? 16 : 32, seed);
    const CPGrain fine(n, which == 1 ? 2 : 4, seed + 7);
    return Grey([&](int x, int y) {
        return 128.0f + (which == 1 ? 14.0f : 10.0f) * coarse.At(x, y) + (which == 1 ? 10.0f : 6.0f) * fine.At(x, y);
    });
}

// Sand: wind ripples a few texels apart (detail1) and a fine speckle of grit (detail2).
SPImage DesertDetail(int which, uint32_t seed)
{
    const int n = CPLevelGroundTextures::kDetailSize;
    const CPGrain bend(n, 32, seed);
    const CPGrain fine(n, 2, seed + 7);
    return Grey([&](int x, int y) {
        // Eight ripples across the tile, so the tile repeats without a seam.
        const float ripple = std::sin((float(y) / float(n) * 8.0f + bend.At(x, y) * 0.6f) * 6.2831853f);
        return which == 1 ? 128.0f + 7.0f * ripple + 6.0f * fine.At(x, y) : 128.0f + 10.0f * fine.At(x, y);
    });
}

// Snow: soft, low grain (detail1) and a few bright glints (detail2).
SPImage SnowDetail(int which, uint32_t seed)
{
    const int n = CPLevelGroundTextures::kDetailSize;
    const CPGrain coarse(n, 32, seed);
    const CPGrain fine(n, 4, seed + 7);
    SeedRand(seed + 9);
    return Grey([&](int x, int y) {
        if (which == 1)
            return 128.0f + 8.0f * coarse.At(x, y) + 4.0f * fine.At(x, y);
        return Rand() % 160 == 0 ? 176.0f : 128.0f + 4.0f * fine.At(x, y);
    });
}

}   // namespace

SPImage CPLevelGroundTextures::Colour(const SPLevelSource& level, uint32_t seed)
{
    if (level.ground == "desert")
        return Desert(level, seed);
    if (level.ground == "snow")
        return Snow(level, seed);
    return Fields(level, seed);
}

SPImage CPLevelGroundTextures::Detail(int which, uint32_t seed, const std::string& ground)
{
    if (ground == "desert")
        return DesertDetail(which, seed);
    if (ground == "snow")
        return SnowDetail(which, seed);
    return FieldsDetail(which, seed);
}

std::vector<uint8_t> CPLevelGroundTextures::Dds(const SPImage& image)
{
    std::vector<uint8_t> b = {'D', 'D', 'S', ' '};
    Put32(b, 124);                               // header size
    Put32(b, 0x1007);                            // caps, height, width, pixel format
    Put32(b, uint32_t(image.height));
    Put32(b, uint32_t(image.width));
    for (int i = 0; i < 14; ++i)
        Put32(b, 0);                             // pitch, depth, mip count, reserved
    Put32(b, 32);                                // pixel format size
    Put32(b, 0x41);                              // RGB with alpha
    Put32(b, 0);
    Put32(b, 32);
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u})
        Put32(b, mask);
    for (int i = 0; i < 5; ++i)
        Put32(b, i == 0 ? 0x1000 : 0);           // texture caps
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        Put32(b, uint32_t(image.rgba[i + 3]) << 24 | uint32_t(image.rgba[i]) << 16 |
                     uint32_t(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    return b;
}

bool CPLevelGroundTextures::SaveAll(const SPLevelSource& level, const std::string& levelName)
{
    std::error_code error;
    std::filesystem::create_directories("Data/Textures/" + levelName, error);
    const std::string folder = "Data\\Textures\\" + levelName + "\\";
    const std::pair<std::string, SPImage> files[3] = {{"color.dds", Colour(level, 11)},
                                                      {"detail1.dds", Detail(1, 23, level.ground)},
                                                      {"detail2.dds", Detail(2, 37, level.ground)}};
    for (const auto& [name, image] : files) {
        const std::vector<uint8_t> bytes = Dds(image);
        CPFileWriter writer(folder + name);
        if (writer.Write(bytes.data(), int(bytes.size())) != 0 || writer.Save() != 0)
            return false;
    }
    return true;
}
