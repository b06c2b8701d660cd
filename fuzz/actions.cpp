// "Actions.cfg": the bytes read as the key bindings, written out, read back and written again,
// which must give the same text; and loaded as the game loads the file, over its defaults, which
// must never leave the game without bindings.
#include "FuzzSupport.h"

#include "Input/PDefaultActions.h"
#include "Input/PKeyBindings.h"

#include <climits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    CPKeyBindings bindings;
    bindings.Parse(reinterpret_cast<const char*>(data), static_cast<int>(size), "Actions.cfg");
    const std::string first = bindings.Format();
    CPKeyBindings reread;
    reread.Parse(first.data(), static_cast<int>(first.size()), "Actions.cfg");
    FuzzCheck(reread.Format() == first, "Actions.cfg: save, load and save again gives the same text");

    WriteFuzzFile("Actions.cfg", data, size);
    CPKeyBindings game;
    game.SetDefaults(kDefaultActions);
    FuzzCheck(game.Load("Actions.cfg") == S_OK && game.FindAction("menu"), "the game's bindings are never lost");
    return 0;
}
