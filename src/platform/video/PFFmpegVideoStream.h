// PFFmpegVideoStream.h - the game's video stream: a local file decoded by FFmpeg, one frame at
// a time, on the caller's thread.
//
// Only the "file" protocol, a few containers (AVI, MP4/QuickTime, Matroska/WebM, Ogg) and a few
// picture codecs (MPEG-4 Part 2, Motion JPEG, H.264, VP8, VP9, Theora) are allowed, so a video
// can never make FFmpeg open a network address or follow a play list. Pictures are at most
// kMaxSide pixels each way. A damaged packet is skipped (logged once a file); when no further
// frame can be decoded the stream ends. One Update reads at most kPacketsPerUpdate packets, so
// a long stretch of damaged or foreign data never stalls a frame; the rest waits for the next.
#pragma once
#include "platform/video/IPVideoStream.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;

class CPFFmpegVideoStream : public IPVideoStream {
public:
    static constexpr int kMaxSide = 2047;        // its texture is at most 2048 texels wide
    static constexpr int kPacketsPerUpdate = 64;

    CPFFmpegVideoStream();
    ~CPFFmpegVideoStream() override;             // closes the file

    HRESULT Open(const std::string& path) override;
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    HRESULT Run() override;
    HRESULT Stop() override;
    HRESULT Rewind() override;
    HRESULT SetVolume(int32_t millibels) override;
    HRESULT Update(double seconds) override;
    HRESULT CopyFrame(void* bits, int pitch, D3DFORMAT format) override;

    int32_t GetVolume() const { return m_volume; }

private:
    void Close();
    bool OpenDecoder();
    void ResetPosition();                        // the state of a stream at position 0
    bool DecodeNext(int& budget);                // a frame into m_pending; false: none now
    double FrameTime(const AVFrame& frame);      // seconds from the start of the stream
    void NoteDamage();

    std::string      m_path;                     // the game path, for the log
    AVFormatContext* m_format = nullptr;
    AVCodecContext*  m_codec = nullptr;
    AVPacket*        m_packet = nullptr;
    AVFrame*         m_current = nullptr;        // the frame shown
    AVFrame*         m_pending = nullptr;        // decoded, not due yet
    SwsContext*      m_scaler = nullptr;
    int              m_streamIndex = -1;
    int              m_width = 0;
    int              m_height = 0;
    double           m_timeBase = 0.0;           // seconds per timestamp unit
    double           m_frameDuration = 0.04;     // seconds a frame stands
    int64_t          m_origin = 0;               // timestamp of position 0
    bool             m_originKnown = false;
    double           m_lastTime = -1.0;          // time of the last frame decoded
    double           m_pendingTime = 0.0;
    bool             m_pendingValid = false;
    bool             m_hasCurrent = false;
    bool             m_inputDone = false;        // no packet left to send
    bool             m_decodeDone = false;       // the decoder gave its last frame
    bool             m_touched = false;          // something was read since position 0
    bool             m_damageLogged = false;
    int              m_errors = 0;               // decoding errors in a row
    bool             m_running = false;
    double           m_clock = 0.0;              // seconds played
    int32_t          m_volume = 0;
};
