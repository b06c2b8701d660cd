// Fuzz target of the WAV reader: the bytes as a WAV file, opened, read in pieces and reset.
#include "Sound/NWaveFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNWaveFile wave;
    if (FAILED(wave.OpenMemory(data, size, "fuzz.wav")))
        return 0;
    std::vector<BYTE> piece(4096);
    for (int pass = 0; pass < 2; ++pass) {
        DWORD read = 0, total = 0;
        while (SUCCEEDED(wave.Read(piece.data(), DWORD(piece.size()), &read)) && read > 0)
            total += read;
        if (total != wave.GetSize())
            __builtin_trap();                    // every byte of the data chunk, exactly once
        wave.ResetFile();
    }
    return 0;
}
