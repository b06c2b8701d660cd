/*
 * Chooses where new music streams come from: an installed factory pointer, kept in a
 * function-local static, or else the FFmpeg stream. SetMusicStreamFactory swaps that pointer.
 */
#include "platform/audio/IPMusicStream.h"

#include "platform/audio/PDSError.h"
#include "platform/audio/PFFmpegMusicStream.h"

namespace {

MusicStreamFactory& Installed()
{
    static MusicStreamFactory installed = nullptr;
    return installed;
}

} // namespace

std::unique_ptr<IPMusicStream> CreateMusicStream()
{
    // Runs on every creation, so the music codes have names before any stream can fail.
    RegisterSoundErrorStrings();
    if (MusicStreamFactory factory = Installed())
        return factory();
    return CPFFmpegMusicStream::Create();
}

MusicStreamFactory SetMusicStreamFactory(MusicStreamFactory factory)
{
    MusicStreamFactory previous = Installed();
    Installed() = factory;
    return previous;
}
