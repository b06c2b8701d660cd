// Fuzz target: part-animation files ("Data\Animations") through the loader's reader, from a
// temporary game folder; every track read is then walked for a few frames.
#include "Render/animation/PPartAnimation.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/IPMMObject.h"
#include "core/PGlobalTimer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool EnterGameFolder()
{
    char pattern[] = "/tmp/korsavia-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder || chdir(folder) != 0)
        return false;
    mkdir("Data", 0700);
    mkdir("Data/Animations", 0700);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = EnterGameFolder();
    if (!ready)
        std::abort();
    if (FILE* file = std::fopen("Data/Animations/p.anm", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    {
        CPPartAnimationTable table(100);
        CPRenderObjectLoader::LoadAnimation("p.anm", table);
        g_frameDelta = 0.25f;
        for (auto& entry : table) {
            entry.second->SetLoop(true);
            for (int frame = 0; frame < 4; ++frame)
                entry.second->Execute();
        }
        g_frameDelta = 0.0f;
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
