// PStaleTemporaries.h - clearing away what an interrupted replacement left behind.
//
// Every file the game replaces, its own saves and settings as well as the files scripts open
// with truncation, is written to a temporary file beside it and renamed over it at the end
// (CPDiskFile::CreateTemporary, which gives such files a mark of their own:
// "<file>.korsavia-tmp-XXXXXX"). A program killed between the two leaves the temporary file for
// good; the next start removes every such file, and only those: a player's copies beside them
// ("save1.sav.backup", "Actions.cfg.MyKeys") stay, and so does a temporary file that a writer,
// of this process or of another copy of the game in the same folder, still holds locked
// (CPDiskFile::RemoveAbandonedTemporary).
#pragma once
#include <string>

// Removes every regular file under folder (a path on disk, its subfolders included) whose name
// CPDiskFile::IsTemporaryName takes for a temporary file and that no writer holds; links are
// neither followed nor removed. The caller makes sure folder is the game's.
// Logs each by its game name under folder ("Data\Saves\save1.sav.korsavia-tmp-a1B2c3").
// Answers how many were removed.
int RemoveStaleTemporaries(const std::string& folder);
