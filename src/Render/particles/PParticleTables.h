// PParticleTables.h - the lines of the four particle tables, read from their text:
//   "Data\particles.dat", "Data\spots.dat"  name texture effect columns rows - - layer keys
//   "Data\particlesystems.dat"              an emitter (seventeen fields)
//   "Data\flames.dat"                       emitters;time step;duration;-
// Text files in the shared syntax of the data files (comment lines, trimmed lines; section
// lines hold nothing). Fields are separated by one blank (";" in flames.dat), double quotes
// group; two separators in a row make an empty field, so every later field moves up one
// place. Numbers read as the C library reads them (the leading number, 0 when there is none),
// held to their type's range. docs/particles.md describes the files for content authors.
#pragma once
#include "Render/particles/SPParticle.h"

#include <cstdint>
#include <string>
#include <vector>

// One line of particles.dat or spots.dat.
struct SPParticleTypeLine {
    std::string                name;             // registration name
    std::string                texture;          // the material's one texture
    std::string                effect;           // the material's effect
    int32_t                    columns = 0;      // atlas frames across
    int32_t                    rows = 0;         // atlas frames down
    int32_t                    unused[2] = {0, 0}; // read, used by nothing
    int32_t                    layerOffset = 0;  // added to the table's base layer
    std::vector<SPParticleKey> keys;             // "a:r:g:b:size" keyframes separated by ","
};

// One line of particlesystems.dat.
struct SPEmitterLine {
    std::string       name;                      // the key (case kept)
    SPParticleEmitter emitter;
};

// One line of flames.dat.
struct SPFlameLine {
    std::vector<std::string> emitters;           // names, in order (field 1 split at ",")
    float                    timeStep = 0.0f;    // seconds between emission steps
    float                    duration = 0.0f;    // seconds; 0 or less: burns for ever
    float                    unused = 0.0f;      // read, used by nothing
};

// The lines of each table in file order (length bytes of text).
std::vector<SPParticleTypeLine> ParseParticleTypes(const char* text, int length);
std::vector<SPEmitterLine>      ParseParticleEmitters(const char* text, int length);
std::vector<SPFlameLine>        ParseFlames(const char* text, int length);
