#include "PLevelGroundTextures.h"

#include "PValueNoise.h"

#include "core/PFileWriter.h"
#include "core/PRandom.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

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

}   // namespace

SPImage CPLevelGroundTextures::Colour(const SPLevelSource& level, uint32_t seed)
{
    // The route: the car's start, then the checkpoints in file order.
    std::vector<std::pair<float, float>> route;
    for (const SPLevelRecord& r : level.records)
        if (CPLevelSource::BaseName(r.name) == "player")
            route.insert(route.begin(), {r.x, r.y});
    for (const SPLevelRecord& r : level.records)
        if (CPLevelSource::BaseName(r.name).compare(0, 3, "chk") == 0)
            route.push_back({r.x, r.y});

    const int n = kColourSize;
    SPImage image(n, n);
    const CPGrain patches(n, 32, seed);
    const CPGrain mottle(n, 8, seed + 1);
    const CPGrain wobble(n, 16, seed + 2);
    for (int ty = 0; ty < n; ++ty) {
        for (int tx = 0; tx < n; ++tx) {
            const float x = (float(tx) + 0.5f) / float(n) * level.width - level.width * 0.5f;
            const float y = level.depth * 0.5f - (float(ty) + 0.5f) / float(n) * level.depth;
            // Fields: meadow green shading into dry grass, mottled.
            const float p = patches.At(tx, ty);
            const float m = mottle.At(tx, ty) * 8.0f;
            const float dry = std::clamp(p * 1.5f + 0.3f, 0.0f, 1.0f);
            float r = 70.0f + 60.0f * dry + m, g = 98.0f + 28.0f * dry + m, b = 40.0f + 14.0f * dry + m * 0.5f;
            // The road: packed earth 7 units wide, with a softer verge.
            float d = 1e9f;
            for (size_t i = 1; i < route.size(); ++i)
                d = std::min(d, DistanceToSegment(x, y, route[i - 1].first, route[i - 1].second,
                                                  route[i].first, route[i].second));
            d += wobble.At(tx, ty) * 0.8f;
            const float road = std::clamp((5.0f - d) / 1.5f, 0.0f, 1.0f);
            const float rut = m * 0.8f;
            r = r + (124.0f + rut - r) * road;
            g = g + (110.0f + rut - g) * road;
            b = b + (80.0f + rut - b) * road;
            Set(image, tx, ty, r, g, b);
        }
    }
    return image;
}

SPImage CPLevelGroundTextures::Detail(int which, uint32_t seed)
{
    const int n = kDetailSize;
    SPImage image(n, n);
    const CPGrain coarse(n, which == 1 ? 16 : 32, seed);
    const CPGrain fine(n, which == 1 ? 2 : 4, seed + 7);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float v = 128.0f + (which == 1 ? 14.0f : 10.0f) * coarse.At(x, y) +
                            (which == 1 ? 10.0f : 6.0f) * fine.At(x, y);
            Set(image, x, y, v, v, v);
        }
    return image;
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
                                                      {"detail1.dds", Detail(1, 23)},
                                                      {"detail2.dds", Detail(2, 37)}};
    for (const auto& [name, image] : files) {
        const std::vector<uint8_t> bytes = Dds(image);
        CPFileWriter writer(folder + name);
        if (writer.Write(bytes.data(), int(bytes.size())) != 0 || writer.Save() != 0)
            return false;
    }
    return true;
}
