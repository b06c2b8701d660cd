// Fuzz target: geometry files through the render-object loader, once as a p3d file, once as
// a plain file and once as the animation files of an animated description (the first entry
// builds the tree, the second adds to it), from a temporary game folder (no "wrong.rdf"
// there, so damage yields nothing).
#include "Render/animation/PAnimationLibrary.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/IPMMObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteFile(const std::string& path, const void* data, size_t size)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

bool EnterGameFolder()
{
    char pattern[] = "/tmp/korsavia-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder || chdir(folder) != 0)
        return false;
    mkdir("Data", 0700);
    mkdir("Data/Meshes", 0700);
    WriteFile("Data/Meshes/f.rdf", "mesh = f.p3d\n", 13);
    WriteFile("Data/Meshes/g.rdf", "mesh = g.msh\n", 13);
    const char animated[] = "mesh = anim;idle,h.anm;walk,h.anm\nscale = 2\n";
    WriteFile("Data/Meshes/h.rdf", animated, sizeof(animated) - 1);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = EnterGameFolder();
    static CPRenderObjectLoader loader;
    if (!ready)
        std::abort();
    static CPAnimationLibrary library;
    for (const char* name : {"f", "g", "h"}) {
        const char* extension = name[0] == 'f' ? ".p3d" : (name[0] == 'g' ? ".msh" : ".anm");
        WriteFile(std::string("Data/Meshes/") + name + extension, data, size);
        CPPtr<CPGameObject> root;
        loader.Load(root, std::string(name) + ".rdf", 20);
    }
    IPMMObject::DeleteReleasedObjects();
    return 0;
}
