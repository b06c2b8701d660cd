/*
 * Keeps one installed back-end pointer in a function-local static; GetAudioBackend falls back to
 * the OpenAL back-end, and SetAudioBackend swaps the pointer.
 */
#include "platform/audio/IPAudioBackend.h"

#include "platform/audio/POpenALBackend.h"

namespace {

IPAudioBackend*& Installed()
{
    static IPAudioBackend* installed = nullptr;
    return installed;
}

} // namespace

IPAudioBackend& GetAudioBackend()
{
    if (IPAudioBackend* installed = Installed())
        return *installed;
    // Constructed only when first reached, so while a back-end stays installed this one is never
    // made.
    static CPOpenALBackend openAL;
    return openAL;
}

IPAudioBackend* SetAudioBackend(IPAudioBackend* backend)
{
    IPAudioBackend* previous = Installed();
    Installed() = backend;
    return previous;
}
