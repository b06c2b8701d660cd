// GameSourceFile.h - a file of the game folder as the source tree ships it (game/...), before
// the build stages it: the scripts, settings and tables the tests check as they stand; and a
// file of the staged game folder (build/game/...), with what the build made (meshes, levels,
// textures, fonts).
#pragma once

#include <string>

// The bytes of the file at path; empty when missing.
std::string ReadWholeFile(const std::string& path);
// The bytes of game/<relativePath> in the source tree; empty when missing.
std::string ReadGameFile(const std::string& relativePath);
// The bytes of <relativePath> in the staged game folder; empty when missing.
std::string ReadStagedFile(const std::string& relativePath);
