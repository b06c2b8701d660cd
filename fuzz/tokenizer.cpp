// The tokenizer: the first byte picks one of the loaders' delimiters and the quote setting,
// the rest is the line.
#include "FuzzSupport.h"

#include "core/PTokenizer.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kDelimiters[] = {" ", ";", ",", ":", "_", "~", "\t", "::"};
    PrepareFuzzRun();
    if (size == 0)
        return 0;
    const std::string delimiter = kDelimiters[data[0] % 8];
    const bool quotes = (data[0] & 0x80) != 0;
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    CPTokenizer tokens(line, delimiter, quotes);
    std::string token;
    size_t count = 0;
    while (tokens.NextToken(token))
        FuzzCheck(++count <= line.size(), "no more fields than characters");
    return 0;
}
