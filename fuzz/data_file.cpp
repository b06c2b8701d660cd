// Data files: the bytes as a loose file read plain and scrambled (save games, the score
// table), then taken apart with the typed reads until one passes the end.
#include "FuzzSupport.h"

#include "core/PFile.h"

namespace {

void ReadAll(bool scrambled)
{
    CPFile file("Data\\Saves\\fuzz.sav", scrambled);
    if (file.Load() != S_OK)
        return;
    uint8_t bytes[16];
    for (int step = 0; !file.HasFailed() && step < 4096; ++step) {
        switch (step % 4) {
        case 0: file.ReadInt(); break;
        case 1: file.ReadFloat(); break;
        case 2: file.ReadString(); break;
        default: file.Read(bytes, sizeof(bytes)); break;
        }
    }
    FuzzCheck(file.GetPosition() <= file.GetLength(), "the read position stays inside the file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/Saves/fuzz.sav", data, size);
    ReadAll(false);
    ReadAll(true);
    return 0;
}
