// "config.cfg": the bytes read at start-up, the settings saved, and the saved file read and
// saved again, which must give the same file; bytes that cannot be read are set aside whole.
#include "FuzzSupport.h"

#include "core/IPMMObject.h"
#include "core/PConfig.h"

#include <cstdio>
#include <string>

namespace {

std::string LoadAndSave(const char* name)
{
    CPConfig config;                             // the defaults, then the file
    config.Load(name);
    config.Save("saved.cfg");
    return ReadFuzzFile("saved.cfg");
}                                                // the settings' objects are released here...

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("config.cfg", data, size);
    const std::string first = LoadAndSave("config.cfg");
    // A file that cannot be read is set aside whole (and removed here, so the runs do not pile
    // up copies).
    const std::string aside = ReadFuzzFile("config.cfg.bad");
    FuzzCheck(aside.empty() || aside == std::string(reinterpret_cast<const char*>(data), size),
              "config.cfg set aside whole");
    std::remove("config.cfg.bad");
    const std::string second = LoadAndSave("saved.cfg");
    IPMMObject::DeleteReleasedObjects();         // ... and deleted here, as at the end of a frame
    FuzzCheck(first == second, "config.cfg: save, load and save again gives the same file");
    return 0;
}
