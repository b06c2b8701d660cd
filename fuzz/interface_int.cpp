// Fuzz target of ".int" interface files: the bytes read as one screen, without renderer, fonts
// or scripts (the built-in cursor loader makes its quads all the same).
#include "core/IPMMObject.h"
#include "interface/PInterface.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    {
        CPPtr<CPInterface> screen(new CPInterface);
        screen->LoadText(reinterpret_cast<const char*>(data), int(size), 0);
        screen->Activate(450);
        CPInterface::OnMouseMove(10.0f, 10.0f);
        CPInterface::OnMouseDownAll(0, 10.0f, 10.0f);
        CPInterface::OnMouseUpAll(0, 10.0f, 10.0f);
        const size_t quads = screen->GetRenderObject()->GetSourceVertices().size() / 4;
        if (quads > CPInterface::kMaxQuads || screen->GetRenderObject()->GetIndices().size() != quads * 6)
            __builtin_trap();
        screen->Deactivate();
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
