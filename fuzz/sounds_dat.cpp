// Fuzz target of "Data\Sounds\Sounds.dat": the bytes as the sound list, parsed line by line.
#include "Sound/PSoundList.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    for (const SPSoundListEntry& entry : ParseSoundList(reinterpret_cast<const char*>(data), int(size)))
        if (entry.kind != 0 && entry.kind != 1)
            __builtin_trap();
    return 0;
}
