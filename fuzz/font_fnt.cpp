// Fuzz target of ".fnt" font files: the bytes read as one font of the default list entry.
#include "interface/PFontManager.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    SPFont font;
    if (ParseFontFile(reinterpret_cast<const char*>(data), int(size), SPFontListEntry{}, font))
        for (const SPGlyphRect& rect : font.rects)
            if (std::isnan(rect.left) || std::isnan(rect.right))
                __builtin_trap();
    return 0;
}
