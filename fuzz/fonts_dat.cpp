// Fuzz target of "Data\Fonts\fonts.dat": the bytes read as the font list.
#include "interface/PFontManager.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    const std::vector<SPFontListEntry> list = ParseFontList(reinterpret_cast<const char*>(data), int(size));
    if (list.size() > size)
        __builtin_trap();
    return 0;
}
