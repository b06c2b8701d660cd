// PFFmpegVideoStream.h - the game's video stream: a local file decoded by FFmpeg, one frame at
// a time, on the caller's thread, with its sound track streamed to the shared audio output.
//
// Only the "file" protocol, a few containers (AVI, MP4/QuickTime, Matroska/WebM, Ogg), a few
// picture codecs (MPEG-4 Part 2, Motion JPEG, H.264, VP8, VP9, Theora) and a few sound codecs
// (PCM, IMA and Microsoft ADPCM, MP3, Vorbis, Opus, AAC, FLAC) are allowed, so a video can never
// make FFmpeg open a network address or follow a play list. The file's first picture stream
// (not a cover picture) is shown and its first sound stream heard; no other stream is read.
// Pictures are at most kMaxSide pixels each way: opening a file decodes a few pictures of its
// picture stream, and of its covers, none larger than the bound (PFFmpegInput.h). A damaged packet is skipped (logged once a file); when no further frame can
// be decoded the stream ends. One Update reads at most kPacketsPerUpdate packets for the
// picture and as many for the sound, so a long stretch of damaged or foreign data never stalls
// a frame; the rest waits for the next.
//
// The sound track (the file's first sound stream, taken to start with the picture) is decoded
// to 16-bit PCM and queued in pieces on a stream source (PALStreamSource.h) at the volume set,
// as the music is. While it is heard the stream's clock is the time heard, so the picture
// follows the sound; without a track, without an output device (the game runs silent), with
// sound switched off, and once the whole track has been heard, the clock runs on the time the
// caller measured. A track that cannot be decoded, is damaged past repair or lies too far from
// the pictures in the file (more than kMaxQueuedPictures pictures ahead) is dropped with one
// log line, and the picture plays on.
#pragma once
#include "platform/audio/PFFmpegAudioDecoder.h"
#include "platform/video/IPVideoStream.h"

#include <deque>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
class CPALStreamSource;

class CPFFmpegVideoStream : public IPVideoStream {
public:
    static constexpr int kMaxSide = 2047;        // its texture is at most 2048 texels wide
    static constexpr int kPacketsPerUpdate = 64;
    static constexpr int kPieceFrames = 4096;    // sample frames of one piece of sound
    static constexpr size_t kMaxQueuedPictures = 256;   // read ahead for the sound, at most
    static constexpr int kMaxSoundSeconds = 10;  // decoded sound waiting for the source, at most

    // withSound false: the track is decoded (and checked) but never played, and the clock is
    // always the caller's; the output device is not touched.
    explicit CPFFmpegVideoStream(bool withSound = true);
    ~CPFFmpegVideoStream() override;             // closes the file, gives the output back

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
    void ChooseStreams();                        // the picture's and the sound's; no other is read
    bool OpenDecoder();
    void OpenSound();
    void ResetPosition();                        // the state of a stream at position 0
    bool ReadPacket();                           // false at the end of the file
    bool DecodeNext(int& budget);                // a frame into m_pending; false: none now
    void DecodeSound(const AVPacket* packet);    // into m_pcm; null: the file has ended
    void FeedSound(int budget);                  // pieces to the source, which plays
    bool IsSoundHeard() const;                   // a track plays on an output
    bool SoundKeepsTime() const;
    void DropSound(const char* why);             // the picture plays on without it
    void DropPictures();
    double FrameTime(const AVFrame& frame);      // seconds from the start of the stream
    void NoteDamage();

    bool             m_withSound;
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
    bool             m_inputDone = false;        // the file has no packet left
    bool             m_flushed = false;          // the picture decoder was told so
    bool             m_decodeDone = false;       // the decoder gave its last frame
    bool             m_touched = false;          // something was read since position 0
    bool             m_damageLogged = false;
    int              m_errors = 0;               // decoding errors in a row
    bool             m_running = false;
    double           m_clock = 0.0;              // seconds played
    int32_t          m_volume = 0;
    std::deque<AVPacket*> m_pictures;            // picture packets read ahead for the sound

    CPFFmpegAudioDecoder m_sound;                // the sound track; closed when there is none
    int              m_soundIndex = -1;
    std::vector<int16_t> m_pcm;                  // decoded, not queued yet
    bool             m_soundDone = false;        // the track gave its last samples
    int              m_soundErrors = 0;          // damaged sound packets in a row
    bool             m_soundLogged = false;      // the track's one log line was written
    bool             m_outputHeld = false;       // CPALDevice::Acquire answered true
    std::unique_ptr<CPALStreamSource> m_source;  // the track's source while it can be heard
};
