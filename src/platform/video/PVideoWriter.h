// PVideoWriter.h - encodes pictures, and a sound track when asked, into a video file in memory:
// MPEG-4 Part 2 pictures and 16-bit PCM sound in an AVI container, the format the game's video
// stream plays. Used by the content tool that makes the demo videos and by tests that need a
// clip; the game itself never writes videos.
//
//   CPVideoWriter writer;
//   writer.Open(160, 120, 25, 3, {22050, 1});  // a mono sound track at 22050 Hz (rate 0: none)
//   for (...) {
//       writer.WriteFrame(pixels);           // 160 x 120 values 0xAARRGGBB, rows top first
//       writer.WriteSound(samples);          // the picture's 1/25 s of sound, interleaved
//   }
//   std::string bytes;
//   writer.Finish(bytes);                  // the whole .avi file
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// The sound track of a video: 16-bit PCM samples, channels interleaved.
struct SPVideoSound {
    int rate = 0;                                // samples a second, 8000 .. 48000; 0: no track
    int channels = 1;                            // 1 or 2
};

class CPVideoWriter {
public:
    CPVideoWriter() = default;
    ~CPVideoWriter();                            // drops an unfinished video

    CPVideoWriter(const CPVideoWriter&) = delete;
    CPVideoWriter& operator=(const CPVideoWriter&) = delete;

    // Starts a video of width x height pixels (even, 2 .. 2046) at framesPerSecond (1 .. 60);
    // quality 2 (best) .. 31; with a sound track when sound.rate is set. false, logged, when
    // the encoder cannot be set up.
    bool Open(int width, int height, int framesPerSecond, int quality = 3, const SPVideoSound& sound = {});
    // Encodes one picture; false after a failure (logged) or before Open.
    bool WriteFrame(const std::vector<uint32_t>& pixels);
    // Appends samples (whole frames of the track's channels) to the sound track; false
    // without a track, after a failure (logged) or before Open.
    bool WriteSound(const std::vector<int16_t>& samples);
    // Flushes the encoder, closes the container and hands over the file's bytes. false when
    // something failed on the way (bytes then empty).
    bool Finish(std::string& bytes);

    // Seeking in the memory file (the container's header is patched at the end).
    int64_t Seek(int64_t offset, int whence);
    int     Write(const uint8_t* data, int size);

private:
    bool Encode(AVFrame* frame);                 // null flushes
    bool AddSoundStream();
    void Free();

    AVFormatContext* m_format = nullptr;
    AVCodecContext*  m_codec = nullptr;
    AVStream*        m_stream = nullptr;
    AVStream*        m_soundStream = nullptr;    // null without a track
    SPVideoSound     m_sound;
    int64_t          m_nextSample = 0;           // timestamp of the next sound frame
    AVFrame*         m_frame = nullptr;
    AVPacket*        m_packet = nullptr;
    SwsContext*      m_scaler = nullptr;
    int              m_width = 0;
    int              m_height = 0;
    int64_t          m_next = 0;                 // timestamp of the next picture
    bool             m_failed = false;
    std::string      m_bytes;                    // the file so far
    size_t           m_position = 0;             // where the next write goes
};
