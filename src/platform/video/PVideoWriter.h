// PVideoWriter.h - encodes pictures into a video file in memory: MPEG-4 Part 2 in an AVI
// container, the format the game's video stream plays. Used by the content tool that makes the
// demo videos and by tests that need a clip; the game itself never writes videos.
//
//   CPVideoWriter writer;
//   writer.Open(160, 120, 25);
//   for (...) writer.WriteFrame(pixels);   // 160 x 120 values 0xAARRGGBB, rows top first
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

class CPVideoWriter {
public:
    CPVideoWriter() = default;
    ~CPVideoWriter();                            // drops an unfinished video

    CPVideoWriter(const CPVideoWriter&) = delete;
    CPVideoWriter& operator=(const CPVideoWriter&) = delete;

    // Starts a video of width x height pixels (even, 2 .. 2046) at framesPerSecond (1 .. 60);
    // quality 2 (best) .. 31. false, logged, when the encoder cannot be set up.
    bool Open(int width, int height, int framesPerSecond, int quality = 3);
    // Encodes one picture; false after a failure (logged) or before Open.
    bool WriteFrame(const std::vector<uint32_t>& pixels);
    // Flushes the encoder, closes the container and hands over the file's bytes. false when
    // something failed on the way (bytes then empty).
    bool Finish(std::string& bytes);

    // Seeking in the memory file (the container's header is patched at the end).
    int64_t Seek(int64_t offset, int whence);
    int     Write(const uint8_t* data, int size);

private:
    bool Encode(AVFrame* frame);                 // null flushes
    void Free();

    AVFormatContext* m_format = nullptr;
    AVCodecContext*  m_codec = nullptr;
    AVStream*        m_stream = nullptr;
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
