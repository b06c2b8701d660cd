/*
 * Parses a description in stages. Parse clears the description and checks the length and for zero
 * bytes. It takes the first line as the head. Each later line is then either a data line, handed
 * to ReadDataLine for the lists, the scale or the current section's table, or a section line that
 * makes that section's table current through GetElements. After the last line, ReadHeadValue
 * splits the head into animation entries, and the animation and list counts are checked. Every
 * refusal goes through Refuse, which empties everything and keeps only the reason.
 */
#include "Render/objects/PRenderDescription.h"

#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/PUtilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Field i, or an empty text when the line has fewer fields.
const std::string& Field(const std::vector<std::string>& fields, size_t i)
{
    // The empty text is static, so the reference handed back stays valid after the call.
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

float Number(const std::vector<std::string>& fields, size_t i)
{
    // strtod answers 0 for text that is not a number, so "abc" and a missing field both read as 0.
    return float(std::strtod(Field(fields, i).c_str(), nullptr));
}

void ReadNumbers(const std::vector<std::string>& fields, size_t first, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = Number(fields, first + i);
}

SPSpriteLine SpriteLine(const std::vector<std::string>& f)
{
    SPSpriteLine line;
    line.name = Field(f, 0);
    // The line "lamp,1,2,3,0.5,body" gives the name lamp, position (1, 2, 3), size 0.5 and the
    // parent body.
    ReadNumbers(f, 1, line.position, 3);
    line.size = Number(f, 4);
    line.parent = Field(f, 5);
    return line;
}

SPLightLine LightLine(const std::vector<std::string>& f)
{
    SPLightLine line;
    line.name = Field(f, 0);
    line.parent = Field(f, 1);                   // field 2 is not used
    ReadNumbers(f, 3, line.position, 3);
    ReadNumbers(f, 6, line.colour, 3);
    line.attenuation = Number(f, 9);
    line.range = Number(f, 10);
    return line;
}

SPParticleSystemLine ParticleSystemLine(const std::vector<std::string>& f)
{
    SPParticleSystemLine line;
    line.name = Field(f, 0);
    line.parent = Field(f, 1);
    ReadNumbers(f, 2, line.position, 3);
    line.timeStep = Number(f, 5);
    // Every field from the seventh on names a system; a line with only six fields leaves the list
    // empty.
    for (size_t i = 6; i < f.size(); ++i)
        line.systems.push_back(f[i]);
    return line;
}

} // namespace

void CPRenderDescription::Clear()
{
    m_head.clear();
    m_animated = false;
    m_animations.clear();
    m_sections.Clear();
    m_sprites.clear();
    m_lights.clear();
    m_particleSystems.clear();
    m_scale = 1.0f;
    m_damage.clear();
}

bool CPRenderDescription::Refuse(std::string damage)
{
    // Clear also empties m_damage, so it must run before the reason is stored.
    Clear();
    m_damage = std::move(damage);
    return false;
}

size_t CPRenderDescription::CountAnimations() const
{
    size_t animations = m_animations.size();
    for (const auto& section : m_sections)
        if (const std::string* value = section.second->Find("animation"))
            animations += CPTokenizer::Split(*value, ";").size();
    return animations;
}

size_t CPRenderDescription::CountListEntries() const
{
    size_t entries = m_sprites.size() + m_lights.size();
    for (const SPParticleSystemLine& line : m_particleSystems)
        entries += std::max<size_t>(line.systems.size(), 1);
    return entries;
}

bool CPRenderDescription::Parse(const char* text, size_t length)
{
    Clear();
    if (!text)
        return Refuse("no text");
    if (length > kMaxBytes)
        return Refuse("longer than " + std::to_string(kMaxBytes) + " bytes");
    if (std::memchr(text, 0, length))
        return Refuse("a zero byte");
    CPTextReader reader(text, int(length));
    std::string line;
    if (!reader.ReadLine(line))
        return true;                             // an empty description: no geometry
    // The head value is whatever follows the first "="; a head line without "=" gives an empty
    // head and so no geometry.
    m_head = Field(CPTokenizer::Split(line, "="), 1);         // a section line here is a head line too
    CPElementTable* current = nullptr;
    while (reader.ReadLine(line)) {
        // Before the first section, current is null: list and scale lines still apply, and other
        // keys are dropped.
        if (reader.IsDataLine()) {
            if (!ReadDataLine(line, current))
                return Refuse("an element value longer than " + std::to_string(kMaxValueBytes) + " bytes");
            continue;
        }
        // A name that already has a table does not count toward the limit, so a section can be
        // reopened even at the limit.
        if (!m_sections.Find(ToLowerString(line)) && m_sections.size() >= kMaxSections)
            return Refuse("more than " + std::to_string(kMaxSections) + " sections");
        current = &GetElements(line);
    }
    // The head is split only after every line is read; the animation count then includes the
    // sections' "animation" keys.
    ReadHeadValue();
    if (CountAnimations() > kMaxAnimations)
        return Refuse("more than " + std::to_string(kMaxAnimations) + " animations");
    if (CountListEntries() > kMaxListEntries)
        return Refuse("more than " + std::to_string(kMaxListEntries) + " sprites, lights and particle systems");
    return true;
}

bool CPRenderDescription::ReadDataLine(const std::string& line, CPElementTable* current)
{
    const std::vector<std::string> parts = CPTokenizer::Split(line, "=");
    std::string key = Field(parts, 0), value = Field(parts, 1);
    // Keys are matched in lower case, so "Scale" and "SPRITE" lines are taken too.
    ToLowerString(key);
    ToLowerString(value);
    if (key == "sprite")
        m_sprites.push_back(SpriteLine(CPTokenizer::Split(value, ",")));
    else if (key == "light")
        m_lights.push_back(LightLine(CPTokenizer::Split(value, ",")));
    else if (key == "psystem")
        m_particleSystems.push_back(ParticleSystemLine(CPTokenizer::Split(value, ",")));
    else if (key == "scale")
        m_scale = float(std::strtod(value.c_str(), nullptr));
    else if (current && value.size() > kMaxValueBytes)
        return false;
    else if (current)
        (*current)[key] = value;
    return true;
}

void CPRenderDescription::ReadHeadValue()
{
    const std::vector<std::string> entries = CPTokenizer::Split(m_head, ";");
    // The head "anim;walk,walk.p3d;run,run.p3d" gives two entries. An entry without "," gets an
    // empty file name.
    m_animated = !entries.empty() && entries[0] == "anim";
    if (!m_animated)
        return;
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::vector<std::string> pair = CPTokenizer::Split(entries[i], ",");
        m_animations.push_back({Field(pair, 0), Field(pair, 1)});
    }
}

bool CPRenderDescription::IsP3dMesh() const
{
    // A head shorter than three characters is never p3d; "jeep.P3D" passes because its tail is
    // lower-cased.
    if (m_head.size() < 3)
        return false;
    std::string tail = m_head.substr(m_head.size() - 3);
    return ToLowerString(tail) == "p3d";
}

CPElementTable& CPRenderDescription::GetElements(const std::string& name)
{
    // Indexing the map creates an empty slot for an unknown name, which is filled at once. After
    // this call HasSection answers true for any name asked for.
    std::unique_ptr<CPElementTable>& table = m_sections[name];
    if (!table)
        table.reset(new CPElementTable(100));
    return *table;
}
