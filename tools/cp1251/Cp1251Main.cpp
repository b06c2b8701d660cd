// The text converter: writes a UTF-8 text file as CP1251, the code page the game's bitmap
// fonts index.
//
//   korsavia_cp1251 <utf-8 source> <cp1251 target>
//
// Display texts are authored in UTF-8 and reach the game folder converted. A character the
// code page lacks, or a malformed UTF-8 sequence, is an authoring mistake: the tool names its
// line and fails instead of dropping it. A leading byte-order mark is dropped. The target is
// written beside itself first and renamed over, so a failed run leaves the earlier file.
// Exit status 0 on success, 1 on any error.
#include "platform/PCodePage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "korsavia_cp1251: %s\n", message.c_str());
    return 1;
}

// The characters of a UTF-8 text: every byte that does not continue a sequence.
size_t CountCharacters(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: korsavia_cp1251 <utf-8 source> <cp1251 target>");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Fail(std::string("cannot read ") + argv[1]);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string source = buffer.str();
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0)
        source.erase(0, 3);

    std::string converted;
    int lineNumber = 0;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const std::string bytes = Utf8ToCp1251(line);
        if (bytes.size() != CountCharacters(line))
            return Fail(std::string(argv[1]) + " line " + std::to_string(lineNumber) +
                        ": a character CP1251 lacks, or broken UTF-8");
        converted += bytes;
        if (!lines.eof())
            converted += '\n';
    }

    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(converted.data(), static_cast<std::streamsize>(converted.size())) || !out.flush())
            return Fail(std::string("cannot write ") + temporary);
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::remove(temporary.c_str());
        return Fail(std::string("cannot replace ") + argv[2]);
    }
    return 0;
}
