// PFFmpegAudioDecoder.h - decodes one audio stream of an open FFmpeg file to interleaved 16-bit
// PCM at the stream's own rate, mono or stereo (more channels are mixed down to two). The music
// stream and the video stream's sound track share it; the caller reads the packets and hands
// over those of the stream.
#pragma once
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

class CPFFmpegAudioDecoder {
public:
    CPFFmpegAudioDecoder() = default;
    ~CPFFmpegAudioDecoder();
    CPFFmpegAudioDecoder(const CPFFmpegAudioDecoder&) = delete;
    CPFFmpegAudioDecoder& operator=(const CPFFmpegAudioDecoder&) = delete;

    // Opens a decoder for the stream; codecs (may be null) lists the decoders allowed, in
    // FFmpeg's spelling. false when the stream cannot be decoded, or its rate lies outside what
    // a sound may have (100 to 200000 samples a second).
    bool Open(const AVStream& stream, const char* codecs);
    void Close();
    bool IsOpen() const { return m_codec != nullptr; }
    int  GetChannels() const { return m_channels; }  // of the output: 1 or 2
    int  GetRate() const { return m_rate; }

    // Hands one packet to the decoder; null tells it the stream has ended. FFmpeg's result.
    int Send(const AVPacket* packet);
    // Takes one decoded frame and appends it to samples. FFmpeg's result: 0, AVERROR(EAGAIN)
    // when the decoder wants a packet, AVERROR_EOF after the last frame, another error for
    // damaged data.
    int Receive(std::vector<int16_t>& samples);
    // Forgets what the decoder holds (after a seek).
    void Flush();

private:
    AVCodecContext* m_codec = nullptr;
    SwrContext*     m_resampler = nullptr;
    AVFrame*        m_frame = nullptr;
    int             m_channels = 0;
    int             m_rate = 0;
};
