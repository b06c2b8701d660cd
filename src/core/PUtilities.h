// PUtilities.h - the shared string helpers and the shell's "open".
#pragma once
#include "base/PStringUtils.h"

#include <string>

// True when name (a game path) is one of the documents the game offers the desktop: "play.url"
// and "fscommand\kelmo.exe", the hand-over at exit; the game ships no other. Letter case, "\" or
// "/" and "." components do not matter. Scripts may not write these files (PLuaSandbox.h).
bool IsOfferedDocument(const std::string& name);

// True when writing at path (a path on disk relative to the game folder, as the path resolver
// answers it) would change an offered document: path leads there with every link on it
// followed ("Data/tourl.url" linked to "../play.url", or a folder linked to "fscommand"), or it
// is another name (a hard link) of an offered document that exists.
bool IsOfferedDocumentOnDisk(const std::string& path);

// Asks the desktop to open file, found in directory (both game paths), with the parameters.
// Only the offered documents open; any other file is refused with a log line. Never runs a
// shell; a missing file, or one reached through a link, is logged and skipped. No result.
void OpenDocument(const std::string& directory, const std::string& file, const std::string& parameters);
