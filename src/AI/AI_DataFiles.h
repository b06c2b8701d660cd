// AI_DataFiles.h - the readers of the enemy types: "Data\ai.dat", one type a line, and the
// attack file each line names under "Data\Ai". The formats are in docs/ai-data.md.
//
// Both are text data files (comments, blocks and section lines skipped, lines trimmed) whose
// fields are separated by " ". Bad input is logged with the file and the line and read as far
// as it goes: a short line gives zeros and empty names; a missing attack file, or one without
// the "melee" or "fire" line a type uses, leaves that attack with zero points and report frames
// -1; a flat reference direction of zero length becomes (0, 1, 0); a melee count below 1 on a
// type that strikes becomes 1; a type with life 0 or less (it would never act) is logged.
#pragma once
#include "AI/SPAIType.h"
#include "core/PHashMap.h"
#include "gamedata/PTableText.h"

#include <string>

constexpr const char* kAIDataFile = "Data\\ai.dat";
constexpr const char* kAIAttackFolder = "Data\\Ai";
// The most type lines read, some seventeen times the fifteen types the game ships: each reads its
// attack file and, at the first level, builds its model. The lines past them are not read (one
// line says so).
constexpr int kAIMaxTypeLines = 256;

// How many attack lines an attack file held.
struct SPAttackLines {
    int melee = 0;
    int fire = 0;
};

// Reads the attack file at path (a game path, through the path resolver). The first "melee"
// line fills melee1, every later one melee2; the first "fire" line fills fire; any other line,
// and a second "fire", is a sound line: sounds[key] := its second field. False when the file
// cannot be read (logged, with the line that named it when from is given; the attacks and the
// map are left as they are).
bool AI_ReadAttackFile(const std::string& path, SPAIAttack& melee1, SPAIAttack& melee2, SPAIAttack& fire,
                       CPHashMap<std::string>& sounds, SPAttackLines* found = nullptr,
                       const SPDataLine* from = nullptr);
// The same on text already in memory, named source in log lines; answers what it found.
SPAttackLines AI_ParseAttackText(const char* text, int length, const std::string& source, SPAIAttack& melee1,
                        SPAIAttack& melee2, SPAIAttack& fire, CPHashMap<std::string>& sounds);

// Reads the types of the text (the contents of the file named source) into types and their
// group sounds into groupSounds, reading each line's attack file. A later line of a type
// replaces the earlier record whole.
void AI_ParseTypes(const char* text, int length, const std::string& source, CPHashMap<SPAIType>& types,
                   CPHashMap<std::string>& groupSounds);
// Reads file (kAIDataFile) the same way; false when it cannot be read (logged; no types).
bool AI_ReadTypes(const std::string& file, CPHashMap<SPAIType>& types, CPHashMap<std::string>& groupSounds);
