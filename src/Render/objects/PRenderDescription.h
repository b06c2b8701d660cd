// PRenderDescription.h - one render-object description (".rdf") read into memory.
//
// A description is a text file (CPTextReader rules: comments, trimming, "[section]" lines):
//   - the first line the reader answers is the head line, "key = value" whatever the key; its
//     value, case kept, names the geometry: a mesh file ("jeep.p3d"), or "anim" followed by
//     ";name,file" entries of animation files;
//   - "sprite", "light" and "psystem" lines append to their lists and "scale" sets the scale,
//     wherever they stand;
//   - "[name]" opens (or continues) the element table of the nodes of that name, and every other
//     "key = value" line inside it sets one element key. Lines before the first section that
//     are none of the above are ignored.
// Keys, values, section names and list values are lower-cased; only the head value keeps its
// case. List fields are split at "," (double quotes group); numbers read as the C library reads
// them (not a number: 0); missing trailing fields are empty.
//
// Bounded: a text longer than kMaxBytes, holding a zero byte, opening more than kMaxSections
// sections, naming more than kMaxAnimations animation files (the head's and the entries of the
// sections' "animation" keys together; each is read whole when the model is built), giving an
// element a value longer than kMaxValueBytes (every node of the section's name takes it: a
// 1 MB "param" is 4 GB of copies in 4096 nodes, a "vertexeffect" list an effect per entry and
// node) or more than kMaxListEntries sprites, lights and particle systems together (each is
// a node of every copy of the model: a 1 MB text of sprite lines built 52,000 nodes, some
// 230 MB) is refused as malformed, the reason kept for the log.
#pragma once
#include "core/PHashMap.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Element keys of one section: lower-case key -> lower-case value.
using CPElementTable = CPHashMap<std::string>;

// sprite = name, x, y, z, size, parent
struct SPSpriteLine {
    std::string name;
    float       position[3] = {0, 0, 0};
    float       size = 0.0f;
    std::string parent;
};

// light = name, parent, (not used), x, y, z, red, green, blue, attenuation, range
struct SPLightLine {
    std::string name;
    std::string parent;
    float       position[3] = {0, 0, 0};
    float       colour[3] = {0, 0, 0};
    float       attenuation = 0.0f;
    float       range = 0.0f;
};

// psystem = name, parent, x, y, z, time step, system name, ... (built by the particle systems)
struct SPParticleSystemLine {
    std::string              name;
    std::string              parent;
    float                    position[3] = {0, 0, 0};
    float                    timeStep = 0.0f;
    std::vector<std::string> systems;            // names of "Data\particlesystems.dat" entries
};

// One "name,file" entry of an animated head value.
struct SPAnimationEntry {
    std::string name;                            // the animation's name, case kept
    std::string file;                            // its geometry file in "Data\Meshes", case kept
};

class CPRenderDescription {
public:
    static constexpr size_t kMaxBytes = 1 << 20;  // longer descriptions are refused
    static constexpr size_t kMaxSections = 4096;  // so are descriptions with more sections
    // Entries of "anim" and of the sections' "animation" keys; a shipped model has at most 6.
    static constexpr size_t kMaxAnimations = 64;
    static constexpr size_t kMaxValueBytes = 256; // of an element; the longest shipped has 17
    // Sprites, lights and the particle systems of the "psystem" lines together; a shipped model
    // has at most 48 (the jeep's sprites).
    static constexpr size_t kMaxListEntries = 256;

    CPRenderDescription() : m_sections(100) {}

    // Reads the text (length bytes; it need not end in a zero byte). false when it is malformed
    // (too long, a zero byte inside, too many sections or animations, an element value too long,
    // too many list entries); the description is then empty and GetDamage says why.
    bool Parse(const char* text, size_t length);
    const std::string& GetDamage() const { return m_damage; }   // "" after a Parse that took it

    const std::string& GetHeadValue() const { return m_head; }
    // The head value's first field is exactly "anim" (letter case counts).
    bool IsAnimated() const { return m_animated; }
    const std::vector<SPAnimationEntry>& GetAnimations() const { return m_animations; }
    // A p3d geometry file: the head value's last three characters, lower-cased, are "p3d".
    bool IsP3dMesh() const;

    // The element table of the section of that name (lower case); an empty table is made and
    // kept when the description has none, so every node gets one.
    CPElementTable& GetElements(const std::string& name);
    bool HasSection(const std::string& name) const { return m_sections.Find(name) != nullptr; }

    const std::vector<SPSpriteLine>&         GetSprites() const { return m_sprites; }
    const std::vector<SPLightLine>&          GetLights() const { return m_lights; }
    const std::vector<SPParticleSystemLine>& GetParticleSystems() const { return m_particleSystems; }
    float GetScale() const { return m_scale; }   // 1 unless a "scale" line says otherwise

private:
    void Clear();
    bool Refuse(std::string damage);             // empty, with the reason; false
    // false when it gives an element a value longer than kMaxValueBytes.
    bool ReadDataLine(const std::string& line, CPElementTable* current);
    void ReadHeadValue();
    size_t CountAnimations() const;
    size_t CountListEntries() const;

    std::string                                  m_head;
    bool                                         m_animated = false;
    std::vector<SPAnimationEntry>                m_animations;
    CPHashMap<std::unique_ptr<CPElementTable>>   m_sections;
    std::vector<SPSpriteLine>                    m_sprites;
    std::vector<SPLightLine>                     m_lights;
    std::vector<SPParticleSystemLine>            m_particleSystems;
    float                                        m_scale = 1.0f;
    std::string                                  m_damage;
};
