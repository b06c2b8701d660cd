// PStaleTemporaries.h - clearing away what an interrupted save left behind.
//
// The engine's writers replace a file through a temporary file beside it, "<file>.XXXXXX" (six
// letters or digits, CPDiskFile::Replace), renamed over the file at the end. A program killed
// between the two leaves the temporary file for good; the start-up removes those of its own
// files, and only those.
#pragma once
#include <string>

// Removes from the game folder's folder (a game path, "" for the game folder itself) every
// regular file named "<stem>.XXXXXX" whose stem matches stemPattern (an ECMAScript regular
// expression, whole name, any case); logs each. Answers how many were removed.
int RemoveStaleTemporaries(const std::string& folder, const std::string& stemPattern);
