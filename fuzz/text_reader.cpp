// The line reader shared by every text data file: every line of the bytes, section lines
// included.
#include "FuzzSupport.h"

#include "core/PTextReader.h"

#include <climits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzRun();
    if (size > INT_MAX)
        return 0;
    CPTextReader reader(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::string line;
    while (reader.ReadLine(line)) {
        FuzzCheck(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
        FuzzCheck(reader.GetLineCount() <= static_cast<int>(size), "lines counted within the text");
    }
    return 0;
}
