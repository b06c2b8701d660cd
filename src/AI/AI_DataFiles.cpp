/*
 * Reads the enemy type text and the attack text line by line into records, logging bad input with
 * its file and line and reading as far as the line goes. AI_ReadTypes and AI_ReadAttackFile each
 * load a file and pass its text to the matching parser. AI_ParseTypes reads each type line's
 * attack file through AI_ReadAttackFile and passes its own line, so that a missing attack file is
 * logged against the type line that named it. The field helpers give 0 or an empty string past the
 * end of a short line, so a missing field never stops a parse.
 */
#include "AI/AI_DataFiles.h"

#include "base/PLog.h"
#include "core/PFile.h"
#include "gamedata/PTableText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr EPLogTag kTag = EPLogTag::AI;

constexpr size_t kTypeFields = 19;
// 1 + 1 + 3 + 3 + 1 + 1 = 10: the key, the frame, three point coordinates, three push components,
// the strength and the damage.
constexpr size_t kAttackFields = 10;             // key, frame, point, push direction, strength, damage
// The second frame adds 1 field and its point adds 3: 10 + 4 = 14.
constexpr size_t kAttackFieldsWithSecond = 14;   // and the second frame with its point

// Field i of fields, or "" past the end (a short line).
const std::string& FieldAt(const std::vector<std::string>& fields, size_t i)
{
    // It is static so that the reference returned for a short line stays valid after the call.
    static const std::string kEmpty;
    return i < fields.size() ? fields[i] : kEmpty;
}

float FloatAt(const std::vector<std::string>& fields, size_t i, const char* name, const SPDataLine& where)
{
    // A missing field gives 0 with no log line; only a field that is present has its read passed
    // to LogNumberRead.
    float value = 0.0f;
    if (i < fields.size())
        LogNumberRead(ReadFloat32(fields[i], value), name, fields[i], where);
    return value;
}

int32_t IntAt(const std::vector<std::string>& fields, size_t i, const char* name, const SPDataLine& where)
{
    int32_t value = 0;
    if (i < fields.size())
        LogNumberRead(ReadInt32(fields[i], value), name, fields[i], where);
    return value;
}

Vec3 VectorAt(const std::vector<std::string>& fields, size_t i, const char* name, const SPDataLine& where)
{
    // Reads three fields in a row as x, y and z. For example, i = 2 reads fields 2, 3 and 4.
    return Vec3(FloatAt(fields, i, name, where), FloatAt(fields, i + 1, name, where),
                FloatAt(fields, i + 2, name, where));
}

// An attack line: fields[0] is the key.
SPAIAttack ReadAttack(const std::vector<std::string>& fields, const SPDataLine& where)
{
    // This warns on fewer than 10 fields or on 11 to 13 fields. For example, a 12-field line has a
    // partial second frame and still gets read as far as it goes.
    if (fields.size() < kAttackFields || (fields.size() > kAttackFields && fields.size() < kAttackFieldsWithSecond))
        GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: a \"%s\" line of %zu fields (%zu or %zu); the rest read as 0",
                        GetLogTagName(kTag), where.file.c_str(), where.line, fields[0].c_str(), fields.size(), kAttackFields,
                        kAttackFieldsWithSecond);
    SPAIAttack attack;
    // The caller skips empty lines, so fields[0] always exists. A key-only line gets frame -1 here
    // rather than IntAt's 0.
    attack.firstFrame = fields.size() > 1 ? IntAt(fields, 1, "report frame", where) : -1;
    attack.firstPoint = VectorAt(fields, 2, "weapon point", where);
    attack.pushDirection = VectorAt(fields, 5, "push direction", where);
    attack.pushStrength = FloatAt(fields, 8, "push strength", where);
    attack.damage = FloatAt(fields, 9, "damage", where);
    // The second frame and point are set only on lines longer than 10 fields; otherwise they keep
    // the values SPAIAttack starts with.
    if (fields.size() > kAttackFields) {
        attack.secondFrame = IntAt(fields, 10, "second report frame", where);
        attack.secondPoint = VectorAt(fields, 11, "second weapon point", where);
    }
    return attack;
}

} // namespace

SPAttackLines AI_ParseAttackText(const char* text, int length, const std::string& source, SPAIAttack& melee1,
                                 SPAIAttack& melee2, SPAIAttack& fire, CPHashMap<std::string>& sounds)
{
    SPAttackLines found;
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        const SPDataLine where{kTag, source, number};
        const std::vector<std::string> fields = SplitFields(line, " ", kAttackFieldsWithSecond + 1);
        if (fields.empty())
            return;
        // The post-increment sends the first "melee" line to melee1 and every later one to melee2,
        // so the last of them is the one melee2 keeps.
        if (fields[0] == "melee") {
            (found.melee++ == 0 ? melee1 : melee2) = ReadAttack(fields, where);
        } else if (fields[0] == "fire" && found.fire == 0) {
            fire = ReadAttack(fields, where);
            ++found.fire;
        } else {
            if (fields.size() < 2)
                GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: the sound of \"%s\" is missing; read as empty",
                                GetLogTagName(kTag), source.c_str(), number, fields[0].c_str());
            // FieldAt gives an empty string on a key-only line, so that key's sound is still set,
            // but to empty.
            sounds.Set(fields[0], FieldAt(fields, 1));
        }
    });
    return found;
}

bool AI_ReadAttackFile(const std::string& path, SPAIAttack& melee1, SPAIAttack& melee2, SPAIAttack& fire,
                       CPHashMap<std::string>& sounds, SPAttackLines* found, const SPDataLine* from)
{
    CPFile file(path);
    // On failure the attacks and the sound map are left exactly as the caller passed them.
    if (FAILED(file.LoadText())) {
        if (from)
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: the attack file [%s] cannot be read; its attacks stay empty",
                            GetLogTagName(kTag), from->file.c_str(), from->line, path.c_str());
        else
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] cannot be read; its attacks stay empty", GetLogTagName(kTag), path.c_str());
        return false;
    }
    const SPAttackLines lines =
        AI_ParseAttackText(file.GetData(), static_cast<int>(file.GetLength()), path, melee1, melee2, fire, sounds);
    // The counts are copied out only when the caller asked for them; AI_ParseTypes uses them to
    // check the melee and fire lines.
    if (found)
        *found = lines;
    return true;
}

void AI_ParseTypes(const char* text, int length, const std::string& source, CPHashMap<SPAIType>& types,
                   CPHashMap<std::string>& groupSounds)
{
    int read = 0;
    ForEachDataLine(text, length, [&](const std::string& line, int number) {
        const SPDataLine where{kTag, source, number};
        const std::vector<std::string> f = SplitFields(line, " ", kTypeFields + 1);
        if (f.empty())
            return;
        // Only non-empty lines are counted. The first line past the limit logs once, and every
        // later one returns silently.
        if (++read > kAIMaxTypeLines) {
            if (read == kAIMaxTypeLines + 1)
                GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] line %d: more than %d type lines; the rest are not read",
                                GetLogTagName(kTag), source.c_str(), number, kAIMaxTypeLines);
            return;
        }
        CheckFieldCount(f.size(), kTypeFields, where);
        const std::string& name = f[0];

        SPAIType type;
        type.life = FloatAt(f, 1, "life", where);
        type.height = FloatAt(f, 2, "height", where);
        type.speed = FloatAt(f, 3, "speed", where);
        // The file's ranges are scaled here: despawn by 3, fire by 1.5 and evade by 1.2. For
        // example, a fire range of 10 is stored as 15.
        type.despawnRange = FloatAt(f, 4, "despawn range", where) * 3.0f;
        type.fireRange = FloatAt(f, 5, "fire range", where) * 1.5f;
        type.evadeRange = FloatAt(f, 6, "evade range", where) * 1.2f;
        type.canFire = IntAt(f, 7, "fire-capable", where) != 0;
        type.canMelee = IntAt(f, 8, "melee-capable", where) != 0;
        type.weapon = FieldAt(f, 9);
        type.meleeCount = IntAt(f, 10, "melee count", where);
        type.uprightGain = FloatAt(f, 11, "upright gain", where);
        Vec3 direction = VectorAt(f, 12, "reference direction", where);
        // The z component is dropped so the direction lies in the ground plane; a vertical-only
        // direction then counts as zero length.
        direction.z = 0.0f;
        if (direction.x == 0.0f && direction.y == 0.0f) {
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: type \"%s\" has no flat reference direction; (0, 1, 0) is used",
                            GetLogTagName(kTag), source.c_str(), number, name.c_str());
            direction = Vec3(0.0f, 1.0f, 0.0f);
        }
        // Divided by its largest component first (not multiplied by its reciprocal, which may be
        // below the normal range), so that huge values cannot overflow the length.
        const float largest = std::max(std::fabs(direction.x), std::fabs(direction.y));
        // For example, (3, 4) has largest 4, giving (0.75, 1), which normalizes to (0.6, 0.8).
        type.referenceDirection = Vec3(direction.x / largest, direction.y / largest, 0.0f).normalize();

        // Field 15 names the attack file, joined to the folder with a backslash. Fields 12 to 14
        // are the direction read above.
        const std::string attackPath = std::string(kAIAttackFolder) + "\\" + FieldAt(f, 15);
        SPAttackLines lines;
        // The attacks are read straight into this type's records and into its sounds map. A read
        // failure is already logged against this line, so the missing-line checks run only on
        // success.
        if (AI_ReadAttackFile(attackPath, type.melee1, type.melee2, type.fire, *type.sounds, &lines, &where)) {
            if (type.canMelee && lines.melee == 0)
                GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: type \"%s\" strikes but [%s] has no \"melee\" line",
                                GetLogTagName(kTag), source.c_str(), number, name.c_str(), attackPath.c_str());
            if (type.canFire && lines.fire == 0)
                GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: type \"%s\" fires but [%s] has no \"fire\" line",
                                GetLogTagName(kTag), source.c_str(), number, name.c_str(), attackPath.c_str());
        }
        type.bloodEffect = FieldAt(f, 16);
        groupSounds.Set(name, FieldAt(f, 17));
        type.reward = IntAt(f, 18, "reward", where);

        // This runs after the attack file is read, so the clamp applies whatever that file held.
        if (type.canMelee && type.meleeCount < 1) {
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: type \"%s\" strikes with %d melee animations; 1 is used",
                            GetLogTagName(kTag), source.c_str(), number, name.c_str(), type.meleeCount);
            type.meleeCount = 1;
        }
        if (type.life <= 0.0f)
            GetLog().Printf(EPLogLevel::Warning, kTag, "%s: [%s] line %d: type \"%s\" has life %g and will never act",
                            GetLogTagName(kTag), source.c_str(), number, name.c_str(), type.life);
        // The record is moved into the map under its name.
        types.Set(name, std::move(type));
    });
}

bool AI_ReadTypes(const std::string& fileName, CPHashMap<SPAIType>& types, CPHashMap<std::string>& groupSounds)
{
    CPFile file(fileName);
    if (FAILED(file.LoadText())) {
        // On failure the parser is never called, so types and groupSounds stay as the caller
        // passed them.
        GetLog().Printf(EPLogLevel::Error, kTag, "%s: [%s] cannot be read; there are no enemy types", GetLogTagName(kTag), fileName.c_str());
        return false;
    }
    AI_ParseTypes(file.GetData(), static_cast<int>(file.GetLength()), fileName, types, groupSounds);
    return true;
}
