/*
 * Builds video streams through one replaceable factory. CreateVideoStream first registers the
 * error strings, then uses the installed factory, or the FFmpeg stream when none is set.
 * SetVideoStreamFactory swaps that single pointer.
 */
#include "platform/video/IPVideoStream.h"

#include "platform/PDXError.h"
#include "platform/audio/PDSError.h"
#include "platform/video/PFFmpegVideoStream.h"

#include <iterator>

namespace {

const SPDXErrorString kVideoErrors[] = {
    {MS_S_ENDOFSTREAM, "MS_S_ENDOFSTREAM", "The stream has reached its end."},
};

// The function-local static starts as null at first use, and both functions share it.
VideoStreamFactory& Installed()
{
    static VideoStreamFactory installed = nullptr;
    return installed;
}

} // namespace

std::unique_ptr<IPVideoStream> CreateVideoStream()
{
    RegisterSoundErrorStrings();                 // the VFW_E_* codes the streams share
    DXRegisterErrorStrings(kVideoErrors, std::size(kVideoErrors));
    if (VideoStreamFactory factory = Installed())
        return factory();
    return std::make_unique<CPFFmpegVideoStream>();
}

VideoStreamFactory SetVideoStreamFactory(VideoStreamFactory factory)
{
    VideoStreamFactory previous = Installed();
    Installed() = factory;
    return previous;
}
