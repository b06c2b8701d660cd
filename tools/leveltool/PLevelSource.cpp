#include "PLevelSource.h"

#include "world/level/PParkingGrid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr float kPi = 3.14159265358979f;

// The rotation about z by degrees, as a quaternion.
void TurnAboutZ(float degrees, SPLevelRecord& record)
{
    const float half = degrees * kPi / 360.0f;
    record.qx = 0.0f;
    record.qy = 0.0f;
    record.qz = std::sin(half);
    record.qw = std::cos(half);
}

bool ReadFloat(std::istringstream& in, float& value)
{
    std::string token;
    if (!(in >> token))
        return false;
    std::istringstream number(token);
    number.imbue(std::locale::classic());
    number >> value;
    return !number.fail() && number.eof() && std::isfinite(value);
}

bool AtEnd(std::istringstream& in)
{
    std::string rest;
    return !(in >> rest);
}

std::string Line(int number, const std::string& why)
{
    return "line " + std::to_string(number) + ": " + why;
}

const char* const kGrounds[] = {"fields", "desert", "snow"};

bool IsSize(float size)
{
    return size > 0.0f && size <= CPParkingGrid::kMaxExtent && std::fmod(size, CPParkingGrid::kCellSize) == 0.0f;
}

}   // namespace

SPLevelRecord& SPLevelSource::Add(const std::string& name, float x, float y, float z, float heading)
{
    SPLevelRecord record;
    record.name = name;
    record.x = x;
    record.y = y;
    record.z = z;
    TurnAboutZ(heading, record);
    records.push_back(record);
    return records.back();
}

bool CPLevelSource::IsGround(const std::string& name)
{
    for (const char* ground : kGrounds)
        if (name == ground)
            return true;
    return false;
}

std::string CPLevelSource::BaseName(const std::string& name)
{
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(0, end);
}

bool CPLevelSource::Parse(const std::string& text, SPLevelSource& out, std::string& error)
{
    out = SPLevelSource();
    bool sized = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string keyword;
        if (!(in >> keyword))
            continue;
        if (keyword == "size") {
            float w = 0.0f, d = 0.0f;
            if (!ReadFloat(in, w) || !ReadFloat(in, d) || !AtEnd(in)) {
                error = Line(number, "expected \"size <width> <depth>\"");
                return false;
            }
            if (!IsSize(w) || !IsSize(d)) {
                error = Line(number, "width and depth must be multiples of 10 from 10 to " +
                                         std::to_string(int(CPParkingGrid::kMaxExtent)));
                return false;
            }
            if (!out.records.empty()) {
                error = Line(number, "the size comes before the objects");
                return false;
            }
            out.width = w;
            out.depth = d;
            sized = true;
        } else if (keyword == "sun") {
            float rgb[3], dir[3];
            bool ok = true;
            for (float& c : rgb)
                ok = ok && ReadFloat(in, c) && c >= 0.0f && c <= 255.0f && c == std::floor(c);
            for (float& c : dir)
                ok = ok && ReadFloat(in, c);
            ok = ok && AtEnd(in) && (dir[0] != 0.0f || dir[1] != 0.0f || dir[2] != 0.0f);
            if (!ok) {
                error = Line(number, "expected \"sun <red> <green> <blue> <dx> <dy> <dz>\" (0..255, "
                                     "a direction that is not zero)");
                return false;
            }
            out.hasSun = true;
            out.sunRed = uint8_t(rgb[0]);
            out.sunGreen = uint8_t(rgb[1]);
            out.sunBlue = uint8_t(rgb[2]);
            out.sunX = dir[0];
            out.sunY = dir[1];
            out.sunZ = dir[2];
        } else if (keyword == "ground") {
            std::string name;
            if (!(in >> name) || !AtEnd(in) || !IsGround(name)) {
                error = Line(number, "expected \"ground fields\", \"ground desert\" or \"ground snow\"");
                return false;
            }
            out.ground = name;
        } else if (keyword == "object") {
            SPLevelRecord record;
            float x = 0.0f, y = 0.0f, z = 0.0f;
            if (!(in >> record.name) || !ReadFloat(in, x) || !ReadFloat(in, y) || !ReadFloat(in, z)) {
                error = Line(number, "expected \"object <name> <x> <y> <z> [heading <degrees> | "
                                     "quat <x> <y> <z> <w>]\"");
                return false;
            }
            std::string turn;
            bool ok = true;
            if (in >> turn) {
                if (turn == "heading") {
                    float degrees = 0.0f;
                    ok = ReadFloat(in, degrees);
                    TurnAboutZ(degrees, record);
                } else if (turn == "quat") {
                    ok = ReadFloat(in, record.qx) && ReadFloat(in, record.qy) && ReadFloat(in, record.qz) &&
                         ReadFloat(in, record.qw);
                    const float n = std::sqrt(record.qx * record.qx + record.qy * record.qy +
                                              record.qz * record.qz + record.qw * record.qw);
                    ok = ok && n > 1e-6f;
                    if (ok) {
                        record.qx /= n;
                        record.qy /= n;
                        record.qz /= n;
                        record.qw /= n;
                    }
                } else {
                    ok = false;
                }
                ok = ok && AtEnd(in);
            }
            if (!ok) {
                error = Line(number, "a rotation is \"heading <degrees>\" or \"quat <x> <y> <z> <w>\" "
                                     "(not zero)");
                return false;
            }
            if (!sized) {
                error = Line(number, "the size comes before the objects");
                return false;
            }
            if (std::fabs(x) > out.width * 0.5f || std::fabs(y) > out.depth * 0.5f) {
                error = Line(number, "\"" + record.name + "\" lies outside the level");
                return false;
            }
            record.x = x;
            record.y = y;
            record.z = z;
            out.records.push_back(record);
        } else {
            error = Line(number, "unknown line \"" + keyword + "\"");
            return false;
        }
    }
    if (!sized) {
        error = "line 1: the source has no size";
        return false;
    }
    return true;
}

namespace {

// The record's distance to the nearest edge of the level.
float InsideEdges(const SPLevelSource& level, const SPLevelRecord& record)
{
    return std::min(level.width * 0.5f - std::fabs(record.x), level.depth * 0.5f - std::fabs(record.y));
}

}   // namespace

bool CPLevelSource::CheckPlayable(const SPLevelSource& level, std::string& error)
{
    for (const SPLevelRecord& record : level.records) {
        const std::string base = BaseName(record.name);
        const float inside = InsideEdges(level, record);
        char why[160];
        if (base == "player" && inside < kStartMargin)
            std::snprintf(why, sizeof(why), "lies %g units inside an edge; the start keeps %g", double(inside),
                          double(kStartMargin));
        else if (base.compare(0, 3, "chk") == 0 && inside < kBorderDepth)
            std::snprintf(why, sizeof(why), "lies %g units inside an edge, in the fog ring (%g deep)",
                          double(inside), double(kBorderDepth));
        else
            continue;
        error = "\"" + record.name + "\" " + why;
        return false;
    }
    return true;
}
