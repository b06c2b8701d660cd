// The game archive reader: the bytes as "Data/game1.dat", read through the archive set as at
// start-up, then every file it lists is loaded through CPFile.
#include "FuzzSupport.h"

#include "core/PArchiveSet.h"
#include "core/PFile.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/game1.dat", data, size);
    CPArchiveSet& archives = GetArchiveSet();
    archives.Open("Data");
    std::vector<std::string> keys;
    for (size_t i = 0; i < archives.GetCount(); ++i)
        for (const auto& entry : archives.Get(i).GetFiles())
            if (keys.size() < 64)
                keys.push_back(entry.first);
    for (const std::string& key : keys) {
        CPFile file(key);
        if (file.Load() == S_OK)
            FuzzCheck(file.GetData()[file.GetLength()] == 0, "a loaded file ends with a zero byte");
    }
    archives.Close();
    return 0;
}
