/*
 * Turns the text of the particle tables into records. ForEachLine walks the data lines of a text
 * and splits each at the table's delimiter, and each Parse function maps the fields by position
 * into its record and appends it in file order. A field past the end of a short line is read as
 * the shared empty string, so the record still comes out, with that field blank or 0. Keyframes
 * are a nested split: first at "," between keys, then at ":" inside one key.
 */
#include "Render/particles/PParticleTables.h"

#include "base/PStringUtils.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"

#include <functional>

namespace {

const std::string& Field(const std::vector<std::string>& fields, size_t i)
{
    // A function-local static, so the reference returned for a missing field outlives the call; a
    // local temporary would dangle.
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

int32_t Int(const std::vector<std::string>& fields, size_t i)
{
    // 0 is what the caller gets unless ReadInt32 stores a number here.
    int32_t value = 0;
    ReadInt32(Field(fields, i), value);
    return value;
}

float Float(const std::vector<std::string>& fields, size_t i)
{
    float value = 0.0f;
    ReadFloat32(Field(fields, i), value);
    return value;
}

Vec3 Vector(const std::vector<std::string>& fields, size_t first)
{
    // Three consecutive fields starting at first; for example first = 11 reads fields 11, 12 and
    // 13.
    return Vec3(Float(fields, first), Float(fields, first + 1), Float(fields, first + 2));
}

// Every data line of the text, split at the delimiter.
void ForEachLine(const char* text, int length, const char* delimiter,
                 const std::function<void(const std::vector<std::string>&)>& read)
{
    // Null text or a length of 0 or less gives no lines, so every Parse function returns an empty
    // vector.
    if (!text || length <= 0)
        return;
    CPTextReader reader(text, length);
    std::string line;
    while (reader.ReadLine(line))
        if (reader.IsDataLine())
            read(CPTokenizer::Split(line, delimiter));
}

std::vector<SPParticleKey> ReadKeys(const std::string& field)
{
    std::vector<SPParticleKey> keys;
    // An absent keys field builds no keyframe at all.
    if (field.empty())
        return keys;
    for (const std::string& key : CPTokenizer::Split(field, ",")) {
        const std::vector<std::string> v = CPTokenizer::Split(key, ":");
        // Each key fills alpha, red, green, blue and size in that order; a key with fewer than
        // five parts gets the missing ones from the empty field.
        keys.push_back({Float(v, 0), Float(v, 1), Float(v, 2), Float(v, 3), Float(v, 4)});
    }
    return keys;
}

} // namespace

std::vector<SPParticleTypeLine> ParseParticleTypes(const char* text, int length)
{
    std::vector<SPParticleTypeLine> lines;
    ForEachLine(text, length, " ", [&](const std::vector<std::string>& f) {
        SPParticleTypeLine line;
        line.name = Field(f, 0);
        line.texture = Field(f, 1);
        line.effect = Field(f, 2);
        line.columns = Int(f, 3);
        line.rows = Int(f, 4);
        line.unused[0] = Int(f, 5);
        line.unused[1] = Int(f, 6);
        line.layerOffset = Int(f, 7);
        line.keys = ReadKeys(Field(f, 8));
        lines.push_back(std::move(line));
    });
    return lines;
}

std::vector<SPEmitterLine> ParseParticleEmitters(const char* text, int length)
{
    std::vector<SPEmitterLine> lines;
    ForEachLine(text, length, " ", [&](const std::vector<std::string>& f) {
        SPEmitterLine line;
        line.name = Field(f, 0);
        SPParticleEmitter& e = line.emitter;
        e.type = Field(f, 1);
        e.life = Float(f, 2);
        e.startSize = Float(f, 3);
        e.growth = Float(f, 4);
        e.fade = Int(f, 5) != 0;
        e.speed = Float(f, 6);
        e.coneAngle = Int(f, 7);
        // With the name at 0, fields 8 to 10 are the direction, 11 to 13 the acceleration and 14
        // to 16 the spread: seventeen fields in all.
        e.direction = Vector(f, 8);
        e.acceleration = Vector(f, 11);
        e.spread = Vector(f, 14);
        lines.push_back(std::move(line));
    });
    return lines;
}

std::vector<SPFlameLine> ParseFlames(const char* text, int length)
{
    std::vector<SPFlameLine> lines;
    // ";" separates the fields here, so the first field can hold a comma-separated list of emitter
    // names, split again below.
    ForEachLine(text, length, ";", [&](const std::vector<std::string>& f) {
        SPFlameLine line;
        line.emitters = CPTokenizer::Split(Field(f, 0), ",");
        line.timeStep = Float(f, 1);
        line.duration = Float(f, 2);
        line.unused = Float(f, 3);
        lines.push_back(std::move(line));
    });
    return lines;
}
