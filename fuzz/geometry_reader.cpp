// Fuzz target: geometry files through the render-object loader, once as a p3d file, once as
// a plain file and once as the animation files of an animated description (the first entry
// builds the tree, the second adds to it), from a temporary game folder (no "wrong.rdf"
// there, so damage yields nothing).
#include "Render/animation/PAnimationLibrary.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/IPMMObject.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// The three descriptions, written once into the run's folder.
bool WriteDescriptions()
{
    for (const auto& [path, text] : {std::pair<const char*, std::string>{"Data/Meshes/f.rdf", "mesh = f.p3d\n"},
                                     {"Data/Meshes/g.rdf", "mesh = g.msh\n"},
                                     {"Data/Meshes/h.rdf", "mesh = anim;idle,h.anm;walk,h.anm\nscale = 2\n"}})
        WriteFuzzFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool written = WriteDescriptions();
    (void)written;
    static CPRenderObjectLoader loader;
    static CPAnimationLibrary library;
    for (const char* name : {"f", "g", "h"}) {
        const char* extension = name[0] == 'f' ? ".p3d" : (name[0] == 'g' ? ".msh" : ".anm");
        WriteFuzzFile(std::string("Data/Meshes/") + name + extension, data, size);
        CPPtr<CPGameObject> root;
        loader.Load(root, std::string(name) + ".rdf", 20);
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
