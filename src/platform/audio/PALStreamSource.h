// PALStreamSource.h - one OpenAL source that plays a stream: 16-bit PCM handed over in pieces,
// queued on a few buffers of the shared output (PALDevice.h) and recycled once heard. The music
// and the videos' sound tracks play through it.
//
// The source is heard in the head: never placed, never attenuated by distance. It counts the
// sample frames heard since the last Reset, so a video can follow it as its clock.
//
// The output must be open (CPALDevice::Acquire) for as long as the source lives. Not thread safe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CPALStreamSource {
public:
    static constexpr int kPieces = 6;            // buffers queued at most

    CPALStreamSource();                          // IsValid tells whether OpenAL gave a source
    ~CPALStreamSource();
    CPALStreamSource(const CPALStreamSource&) = delete;
    CPALStreamSource& operator=(const CPALStreamSource&) = delete;

    bool IsValid() const { return m_source != 0; }

    // Queues one piece: interleaved samples of channels (1 or 2) at rate. false when every
    // buffer is queued or the piece is empty.
    bool Queue(const std::vector<int16_t>& samples, int channels, int rate);
    int  GetFreePieces() const { return int(m_free.size()); }
    bool IsQueueEmpty() const { return m_free.size() == std::size_t(kPieces); }
    // Takes back the buffers that have been heard.
    void Recycle();

    void Play();                                 // from where it stands
    void Pause();                                // keeps the position and the queue
    // Stops, drops the queue and counts from 0 again.
    void Reset();
    bool IsPlaying() const;

    void SetGain(float gain);                    // 1 full, linear amplitude
    // Sample frames heard since the last Reset (those of recycled buffers and the position in
    // the queue).
    int64_t GetHeardFrames() const;

private:
    struct SPPiece {
        unsigned buffer;
        int      frames;
    };

    unsigned              m_source = 0;
    unsigned              m_buffers[kPieces] = {};
    std::vector<unsigned> m_free;                // buffers not queued
    std::vector<SPPiece>  m_queued;              // in queue order
    int64_t               m_recycledFrames = 0;
};
