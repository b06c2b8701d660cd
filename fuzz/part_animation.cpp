// Fuzz target: part-animation files ("Data\Animations") through the loader's reader, from a
// temporary game folder; every track read is then walked for a few frames.
#include "Render/animation/PPartAnimation.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/IPMMObject.h"
#include "core/PGlobalTimer.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile("Data/Animations/p.anm", data, size);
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
