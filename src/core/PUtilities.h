// PUtilities.h - the shared string helpers and the shell's "open".
#pragma once
#include "base/PStringUtils.h"

#include <string>

// Asks the desktop to open file, found in directory (both game paths), with the parameters.
// Never runs a shell; a missing or refused file is logged and skipped. No result.
void OpenDocument(const std::string& directory, const std::string& file, const std::string& parameters);
