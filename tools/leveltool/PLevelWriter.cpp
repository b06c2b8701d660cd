#include "PLevelWriter.h"

#include "core/PFileWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(bits >> (8 * i)));
}

void PutInt(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The loader reads the car's quaternion as it stands and conjugates every other one.
bool IsCarStart(const std::string& name)
{
    return CPLevelSource::BaseName(name) == "player";
}

}   // namespace

std::vector<uint8_t> CPLevelWriter::Bytes(const SPLevelSource& level)
{
    std::vector<uint8_t> out;
    PutFloat(out, 0.0f);                         // two reserved floats
    PutFloat(out, 0.0f);
    PutFloat(out, level.width * 0.5f);
    PutFloat(out, level.depth * 0.5f);
    const int lights = level.lightCount >= 0 ? level.lightCount : (level.hasSun ? 1 : 0);
    PutInt(out, uint32_t(lights));
    if (lights > 0) {
        PutInt(out, uint32_t(level.sunRed) << 16 | uint32_t(level.sunGreen) << 8 | level.sunBlue);
        // The loader takes the direction (m20, -m21, -m22) of the matrix whose first three
        // columns follow, column by column.
        float dx = level.sunX, dy = level.sunY, dz = level.sunZ;
        const float n = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (n > 0.0f) {
            dx /= n;
            dy /= n;
            dz /= n;
        }
        const float columns[12] = {1.0f, 0.0f, dx,  0.0f,   // m00 m10 m20 m30
                                   0.0f, 1.0f, -dy, 0.0f,   // m01 m11 m21 m31
                                   0.0f, 0.0f, -dz, 0.0f};  // m02 m12 m22 m32
        for (float c : columns)
            PutFloat(out, c);
        out.insert(out.end(), size_t(lights - 1) * kExtraLightBytes, uint8_t(0));
    }
    PutInt(out, uint32_t(level.records.size()));
    for (const SPLevelRecord& r : level.records) {
        PutInt(out, uint32_t(r.name.size()));
        out.insert(out.end(), r.name.begin(), r.name.end());
        const float sign = r.raw || IsCarStart(r.name) ? 1.0f : -1.0f;
        const float values[10] = {r.x, r.y, r.z, sign * r.qx, sign * r.qy, sign * r.qz, r.qw, 0.0f, 0.0f, 0.0f};
        for (float v : values)
            PutFloat(out, v);
    }
    return out;
}

bool CPLevelWriter::Save(const SPLevelSource& level, const std::string& gamePath)
{
    std::string folder = gamePath;
    for (char& c : folder)
        c = c == '\\' ? '/' : c;
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos) {
        std::error_code error;
        std::filesystem::create_directories(folder.substr(0, slash), error);
    }
    const std::vector<uint8_t> bytes = Bytes(level);
    CPFileWriter writer(gamePath);
    return writer.Write(bytes.data(), int(bytes.size())) == 0 && writer.Save() == 0;
}
