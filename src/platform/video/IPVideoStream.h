// IPVideoStream.h - one video played from a file, the stand-in for the multimedia stream and
// its DirectDraw sample of the video player.
//
// A stream opens a local file by path and tells the picture's size. While it runs, Update
// advances its playback clock and makes the frame due at that time the current one (frames that
// were due in between are decoded and dropped, so a slow frame of the game never slows the
// video); CopyFrame converts the current frame into a texel buffer. At the end of the stream
// Update answers MS_S_ENDOFSTREAM, once the last frame has been shown for its duration; the last
// frame stays current.
//
// The video's sound track plays at the volume set, and while it is heard the clock is the time
// heard, so the picture keeps step with the sound; otherwise the clock advances by the time the
// caller measured. The game's stream decodes with FFmpeg (PFFmpegVideoStream.h).
#pragma once
#include "platform/audio/IPMusicStream.h"    // the filter graph's codes (VFW_E_*), shared
#include "platform/d3d/PD3D9Types.h"

#include <cstdint>
#include <memory>
#include <string>

// Update's answer at the end of the stream (the multimedia stream's code).
constexpr HRESULT MS_S_ENDOFSTREAM = static_cast<HRESULT>(0x00040003u);

class IPVideoStream {
public:
    virtual ~IPVideoStream() = default;

    // Opens the file (a game path, resolved on disk; archives are not consulted). S_OK, or
    // VFW_E_NOT_FOUND (no such file) or VFW_E_UNSUPPORTED_STREAM (no picture that can be
    // played), logged with the file's name. The stream is stopped at position 0 afterwards.
    virtual HRESULT Open(const std::string& path) = 0;
    virtual int GetWidth() const = 0;            // pixels of the picture; 0 before Open
    virtual int GetHeight() const = 0;

    virtual HRESULT Run() = 0;                   // the clock advances from now on
    virtual HRESULT Stop() = 0;                  // the clock stands; the position is kept
    virtual HRESULT Rewind() = 0;                // position 0: the first frame is due again
    virtual HRESULT SetVolume(int32_t millibels) = 0; // -10000 .. 0, of the sound track

    // Advances the clock (only while running): to the sound heard, or by seconds (negative
    // counts as 0); feeds the sound track on the way. S_OK: a new frame is current; S_FALSE:
    // the current frame still stands; MS_S_ENDOFSTREAM: the stream has ended.
    // VFW_E_NOT_CONNECTED before a successful Open.
    virtual HRESULT Update(double seconds) = 0;
    // Writes the current frame, GetWidth() x GetHeight() texels, rows pitch bytes apart, in
    // format (D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5 or D3DFMT_X1R5G5B5). E_FAIL
    // when there is no current frame or the format is another one (nothing written).
    virtual HRESULT CopyFrame(void* bits, int pitch, D3DFORMAT format) = 0;
};

// The game's stream (FFmpeg), or one from the factory a test installed.
std::unique_ptr<IPVideoStream> CreateVideoStream();
using VideoStreamFactory = std::unique_ptr<IPVideoStream> (*)();
// Installs a factory (null restores the game's); answers the previous one or null.
VideoStreamFactory SetVideoStreamFactory(VideoStreamFactory factory);
