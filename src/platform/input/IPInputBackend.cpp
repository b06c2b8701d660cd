/*
 * Keeps one installed back-end in a function-local static; when none is installed, or null was
 * installed, it falls back to an SDL back-end made on first use.
 */
#include "platform/input/IPInputBackend.h"

#include "platform/input/PSdlInputBackend.h"

namespace {

IPInputBackend*& Installed()
{
    static IPInputBackend* installed = nullptr;
    return installed;
}

} // namespace

IPInputBackend& GetInputBackend()
{
    if (IPInputBackend* installed = Installed())
        return *installed;
    static CPSdlInputBackend sdl;
    return sdl;
}

IPInputBackend* SetInputBackend(IPInputBackend* backend)
{
    IPInputBackend* previous = Installed();
    Installed() = backend;
    return previous;
}
