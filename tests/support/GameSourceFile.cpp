#include "support/GameSourceFile.h"

#include <fstream>
#include <sstream>

std::string ReadGameFile(const std::string& relativePath)
{
    std::ifstream in(std::string(KORSAVIA_SOURCE_DIR) + "/game/" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
