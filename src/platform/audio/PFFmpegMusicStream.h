// PFFmpegMusicStream.h - the game's music stream: a local file decoded by FFmpeg in small pieces
// and queued on a stream source of the shared output (PALStreamSource.h).
//
// Only the "file" protocol and plain audio containers (WAV, Ogg, FLAC, MP3, AIFF) are allowed,
// so a track can never make FFmpeg open a network address or follow a play list; a file holds
// its sound and at most three pictures (PFFmpegInput.h). The first audio stream of the file is
// decoded to 16-bit PCM, mono or stereo (more channels are mixed down to two), at its own rate.
// A few pieces of about a fifth of a second each are queued; Pump refills the pieces that have
// been heard and, when a long frame let the queue run dry, starts the source again.
#pragma once
#include "platform/audio/IPMusicStream.h"
#include "platform/audio/PALStreamSource.h"
#include "platform/audio/PFFmpegAudioDecoder.h"

#include <memory>
#include <vector>

struct AVFormatContext;
struct AVPacket;

class CPFFmpegMusicStream : public IPMusicStream {
public:
    // Null when no output device can be opened.
    static std::unique_ptr<IPMusicStream> Create();
    ~CPFFmpegMusicStream() override;             // closes the file and gives the output back

    HRESULT RenderFile(const std::string& path) override;
    HRESULT Run() override;
    HRESULT Stop() override;
    HRESULT Rewind() override;
    HRESULT GetState(int* state) override;
    bool GetEvent(long* code) override;
    HRESULT SetVolume(int32_t millibels) override;
    void Pump() override;

    static constexpr int kPieces = CPALStreamSource::kPieces;   // queued on the source
    static constexpr int kPieceFrames = 4096;    // sample frames of one piece
    static constexpr int kPacketsPerPiece = 256; // packets one piece may read, at the most

private:
    CPFFmpegMusicStream();
    void CloseFile();
    bool DecodePiece(std::vector<int16_t>& samples); // false: the track has no more
    int  QueuePieces(int count);                 // answers how many were queued

    AVFormatContext*     m_format = nullptr;
    CPFFmpegAudioDecoder m_decoder;
    AVPacket*            m_packet = nullptr;
    int                  m_streamIndex = -1;
    bool                 m_inputDone = false;    // no packet left to send
    bool                 m_decodeDone = false;   // the decoder gave its last frame

    std::unique_ptr<CPALStreamSource> m_source;  // goes before the output is given back
    int                  m_state = kMusicStateStopped;
    bool                 m_endPending = false;   // the end event waits to be taken
    bool                 m_endReported = false;  // this pass through the track has ended
    float                m_gain = 1.0f;
};
