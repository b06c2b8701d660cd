// Fuzz target: render-object descriptions (".rdf" text) through the description reader, then
// every element table it built is asked for, as the loader does.
#include "Render/objects/PRenderDescription.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPRenderDescription description;
    if (!description.Parse(reinterpret_cast<const char*>(data), size))
        return 0;
    for (const SPSpriteLine& sprite : description.GetSprites())
        description.GetElements(sprite.name);
    description.IsP3dMesh();
    return 0;
}
