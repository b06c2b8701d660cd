// PFileAside.h - a settings file the game cannot read, moved out of the way so that the defaults
// used in its place are never saved over it.
#pragma once
#include <string>

// Renames the loose file fileName (a game path) to the first of "<name>.bad", "<name>.bad2",
// "<name>.bad3", ... that no file has in any letter case, so neither the file nor an earlier
// copy is ever overwritten. The new name, or "" when the file could not be moved (it stays).
std::string SetFileAside(const std::string& fileName);
