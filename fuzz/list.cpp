// The script list "Data\Scripts\list.dat": the bytes as the list of a game folder that holds
// one small script ("probe"); the manager loads (compiles) every script the list names.
#include "FuzzSupport.h"

#include "core/IPMMObject.h"
#include "script/PScriptManager.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char kProbe[] = "function Probe(x) return x end\n";
    static const bool written = WriteFuzzFile("Data/Scripts/probe.lua", reinterpret_cast<const uint8_t*>(kProbe),
                                              std::strlen(kProbe)).size() > 0;
    (void)written;
    WriteFuzzFile("Data/Scripts/list.dat", data, size);
    {
        CPScriptManager scripts;
        scripts.LoadAll();
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
