/*
 * Reads a whole file in binary through its stream buffer; the two wrappers only put the source
 * game folder or the staged game folder in front of the relative path.
 */
#include "support/GameSourceFile.h"

#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadGameFile(const std::string& relativePath)
{
    return ReadWholeFile(std::string(KORSAVIA_SOURCE_DIR) + "/game/" + relativePath);
}

std::string ReadStagedFile(const std::string& relativePath)
{
    return ReadWholeFile(std::string(KORSAVIA_GAME_DIR) + "/" + relativePath);
}
