/*
 * Wraps one OpenAL source and kPieces buffers as a streaming queue. Queue fills a free buffer and
 * appends it; Recycle moves heard buffers back to the free list and adds their frames to a running
 * count; GetHeardFrames adds the queue position to that count. Each buffer sits in either m_free
 * or m_queued. If construction fails, the source stays 0 and every call does nothing.
 */
#include "platform/audio/PALStreamSource.h"

#include "platform/audio/PALDevice.h"

#include <AL/al.h>

CPALStreamSource::CPALStreamSource()
{
    // Clears any pending error so the check below sees only the result of alGenSources.
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return;
    }
    alGenBuffers(kPieces, m_buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_source);
        m_source = 0;
        return;
    }
    m_free.assign(m_buffers, m_buffers + kPieces);
    // Relative at the origin with no rolloff, so the listener's position and distance never change
    // the level.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
}

CPALStreamSource::~CPALStreamSource()
{
    if (!m_source || !CPALDevice::IsOpen())
        return;                                  // the output went first: nothing is left to free
    alSourceStop(m_source);
    // Detaches the queued buffers so alDeleteBuffers can delete them.
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(kPieces, m_buffers);
}

bool CPALStreamSource::Queue(const std::vector<int16_t>& samples, int channels, int rate)
{
    if (!m_source || m_free.empty() || samples.empty() || channels < 1 || channels > 2)
        return false;
    const ALuint buffer = m_free.back();
    m_free.pop_back();
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 ALsizei(samples.size() * sizeof(int16_t)), rate);
    alSourceQueueBuffers(m_source, 1, &buffer);
    // Frames are samples per channel: 2048 stereo samples make 1024 frames.
    m_queued.push_back({buffer, int(samples.size() / std::size_t(channels))});
    return true;
}

void CPALStreamSource::Recycle()
{
    if (!m_source)
        return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // Unqueuing returns buffers in queue order, so the front piece's frames are the ones to count.
    for (; processed > 0 && !m_queued.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_recycledFrames += m_queued.front().frames;
        m_queued.erase(m_queued.begin());
        m_free.push_back(buffer);
    }
}

void CPALStreamSource::Play()
{
    if (m_source && !m_queued.empty())
        alSourcePlay(m_source);
}

void CPALStreamSource::Pause()
{
    if (IsPlaying())
        alSourcePause(m_source);
}

void CPALStreamSource::Reset()
{
    if (!m_source)
        return;
    alSourceStop(m_source);                      // every queued buffer counts as processed
    alSourceRewind(m_source);
    // After the stop, Recycle counts every queued buffer as processed; the lists and the count are
    // then reset whole regardless.
    Recycle();
    alSourcei(m_source, AL_BUFFER, 0);
    m_free.assign(m_buffers, m_buffers + kPieces);
    m_queued.clear();
    m_recycledFrames = 0;
}

bool CPALStreamSource::IsPlaying() const
{
    ALint state = AL_STOPPED;
    if (m_source)
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void CPALStreamSource::SetGain(float gain)
{
    if (m_source)
        alSourcef(m_source, AL_GAIN, gain);
}

// A source that ran dry has heard its whole queue (its position then reads 0); one that plays
// or pauses stands at its position in the queue, processed buffers included.
int64_t CPALStreamSource::GetHeardFrames() const
{
    if (!m_source)
        return 0;
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    int64_t heard = m_recycledFrames;
    // Example: 3000 recycled frames and two queued pieces of 1024 give 5048 once stopped.
    if (state == AL_STOPPED) {
        for (const SPPiece& piece : m_queued)
            heard += piece.frames;
    } else if (state != AL_INITIAL) {
        ALint offset = 0;
        alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
        heard += offset;
    }
    return heard;
}
