// PStaleTemporaries.h - clearing away what an interrupted save left behind.
//
// The engine's writers replace a file through a temporary file beside it, renamed over the file
// at the end (CPDiskFile::Replace, which gives such files a mark of their own:
// "<file>.korsavia-tmp-XXXXXX"). A program killed between the two leaves the temporary file for
// good; the start-up removes those of its own files, and only those: a player's copies beside
// them ("save1.sav.backup", "Actions.cfg.MyKeys") stay.
#pragma once
#include <string>

// Removes from the game folder's folder (a game path, "" for the game folder itself) every
// regular file that CPDiskFile::IsTemporaryName takes for a temporary file and whose stem
// matches stemPattern (an ECMAScript regular expression, whole stem, any case); logs each.
// Answers how many were removed.
int RemoveStaleTemporaries(const std::string& folder, const std::string& stemPattern);
