// GameSourceFile.h - a file of the game folder as the source tree ships it (game/...), before
// the build stages it: the scripts, settings and tables the tests check as they stand.
#pragma once

#include <string>

// The bytes of game/<relativePath> in the source tree; empty when missing.
std::string ReadGameFile(const std::string& relativePath);
