/*
 * Drives OpenAL for the sound back-end. Each voice is a source with one buffer, kept in m_voices
 * under an integer id starting at 1. Find returns null while the shared device is closed or the id
 * is unknown, which turns every voice call into a no-op. The listener's rolloff is cached in
 * m_rolloff and applied to 3-D sources, both when they are created or placed and when the listener
 * changes it.
 */
#include "platform/audio/POpenALBackend.h"

#include "platform/audio/PALDevice.h"

#include <AL/al.h>

namespace {

int ToALFormat(const WAVEFORMATEX& format)
{
    const bool mono = format.nChannels == 1;
    // Any bit depth other than 8 is treated as 16.
    if (format.wBitsPerSample == 8)
        return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void SetVector(ALuint source, ALenum param, const D3DVECTOR& v)
{
    const D3DVECTOR al = ToOpenALAxes(v);
    alSource3f(source, param, al.x, al.y, al.z);
}

constexpr float kSpeedOfSound = 343.3f;          // metres per second

} // namespace

// Mirrors z only. For example, {1, 2, 3} becomes {1, 2, -3}.
D3DVECTOR ToOpenALAxes(const D3DVECTOR& v) { return {v.x, v.y, -v.z}; }

bool CPOpenALBackend::Open() { return CPALDevice::Acquire(); }

void CPOpenALBackend::Close()
{
    // Close does not check whether the device is open; it deletes every source and buffer, then
    // releases the device that Open acquired.
    for (const auto& entry : m_voices) {
        alDeleteSources(1, &entry.second.source);
        alDeleteBuffers(1, &entry.second.buffer);
    }
    m_voices.clear();
    CPALDevice::Release();
}

CPOpenALBackend::SPVoice* CPOpenALBackend::Find(int voice)
{
    if (!CPALDevice::IsOpen())
        return nullptr;
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? nullptr : &it->second;
}

int CPOpenALBackend::CreateVoice(const WAVEFORMATEX& format, bool is3D)
{
    if (!CPALDevice::IsOpen())
        return 0;
    // Clears any pending error so the check below reflects only alGenSources.
    alGetError();
    SPVoice voice;
    alGenSources(1, &voice.source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alGenBuffers(1, &voice.buffer);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &voice.source);
        return 0;
    }
    voice.alFormat = ToALFormat(format);
    // A zero block alignment falls back to 1, so the division and modulo below never use zero.
    voice.frameBytes = format.nBlockAlign ? format.nBlockAlign : 1;
    voice.rate = format.nSamplesPerSec;
    voice.is3D = is3D;
    if (is3D) {
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_FALSE);
        // A new 3-D source starts with the listener's current rolloff.
        alSourcef(voice.source, AL_ROLLOFF_FACTOR, m_rolloff);
    } else {
        // Heard in the head: at the listener, never attenuated by distance.
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // Ids only grow and are never reused, and 0 is never issued, so the 0 returned on failure
    // cannot be mistaken for a voice.
    const int id = m_nextVoice++;
    m_voices[id] = voice;
    return id;
}

void CPOpenALBackend::DestroyVoice(int voice)
{
    SPVoice* v = Find(voice);
    if (!v)
        return;
    alSourceStop(v->source);
    // The buffer is detached before deletion because OpenAL will not delete a buffer still
    // attached to a source.
    alSourcei(v->source, AL_BUFFER, 0);
    alDeleteSources(1, &v->source);
    alDeleteBuffers(1, &v->buffer);
    m_voices.erase(voice);
}

void CPOpenALBackend::SetVoiceData(int voice, const void* bytes, DWORD size)
{
    SPVoice* v = Find(voice);
    if (!v)
        return;
    // A buffer cannot change while a source holds it.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    alSourceRewind(v->source);
    // Drops a trailing partial frame. For example, 1001 bytes with 4-byte frames load 1000. When
    // less than one frame remains, the source is left with no buffer.
    const DWORD whole = size - size % v->frameBytes;
    if (whole == 0)
        return;
    // OpenAL copies the bytes, so the caller may free them after the call.
    alBufferData(v->buffer, v->alFormat, bytes, ALsizei(whole), ALsizei(v->rate));
    alSourcei(v->source, AL_BUFFER, ALint(v->buffer));
}

void CPOpenALBackend::PlayVoice(int voice, bool looping)
{
    if (SPVoice* v = Find(voice)) {
        alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        alSourcePlay(v->source);
    }
}

void CPOpenALBackend::SetVoiceLooping(int voice, bool looping)
{
    if (SPVoice* v = Find(voice))
        alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void CPOpenALBackend::PauseVoice(int voice)
{
    SPVoice* v = Find(voice);
    if (!v)
        return;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // Only a playing source is paused, so a stopped or initial one keeps its state.
    if (state == AL_PLAYING)
        alSourcePause(v->source);
}

bool CPOpenALBackend::IsVoicePlaying(int voice)
{
    SPVoice* v = Find(voice);
    if (!v)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void CPOpenALBackend::SetVoicePosition(int voice, DWORD byteOffset)
{
    // Playing and paused sources jump at once; a stopped one starts there when played next.
    if (SPVoice* v = Find(voice))
        alSourcei(v->source, AL_SAMPLE_OFFSET, ALint(byteOffset / v->frameBytes));
}

DWORD CPOpenALBackend::GetVoicePosition(int voice)
{
    SPVoice* v = Find(voice);
    if (!v)
        return 0;
    ALint frames = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &frames);
    // Frame 1102 with 4-byte frames reads back as 4408, so positions always come back on a frame
    // boundary.
    return DWORD(frames) * v->frameBytes;
}

void CPOpenALBackend::SetVoiceGain(int voice, float gain)
{
    if (SPVoice* v = Find(voice))
        alSourcef(v->source, AL_GAIN, gain);
}

void CPOpenALBackend::SetVoicePitch(int voice, float pitch)
{
    if (SPVoice* v = Find(voice))
        alSourcef(v->source, AL_PITCH, pitch);
}

void CPOpenALBackend::Place(const SPVoice& voice, const SPVoice3D& placement)
{
    // With 3-D disabled, the source is made to sound in the head, as 2-D voices are: relative, at
    // the origin, motionless, with no rolloff.
    if (placement.mode == DS3DMODE_DISABLE) {
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(voice.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(voice.source, AL_ROLLOFF_FACTOR, 0.0f);
        return;
    }
    alSourcei(voice.source, AL_SOURCE_RELATIVE,
              placement.mode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
    SetVector(voice.source, AL_POSITION, placement.position);
    SetVector(voice.source, AL_VELOCITY, placement.velocity);
    alSourcef(voice.source, AL_REFERENCE_DISTANCE, placement.minDistance);
    alSourcef(voice.source, AL_MAX_DISTANCE, placement.maxDistance);
    // Restores the listener's rolloff, which a disabled placement may have set to zero.
    alSourcef(voice.source, AL_ROLLOFF_FACTOR, m_rolloff);
}

void CPOpenALBackend::SetVoice3D(int voice, const SPVoice3D& placement)
{
    SPVoice* v = Find(voice);
    // 2-D voices ignore placements.
    if (v && v->is3D)
        Place(*v, placement);
}

void CPOpenALBackend::SetListener(const DS3DLISTENER& listener)
{
    if (!CPALDevice::IsOpen())
        return;
    const D3DVECTOR position = ToOpenALAxes(listener.vPosition);
    const D3DVECTOR velocity = ToOpenALAxes(listener.vVelocity);
    const D3DVECTOR at = ToOpenALAxes(listener.vOrientFront);
    const D3DVECTOR up = ToOpenALAxes(listener.vOrientTop);
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alListenerfv(AL_ORIENTATION, orientation);
    // The distance factor is metres per world unit: it scales the speed of sound.
    alSpeedOfSound(kSpeedOfSound / listener.flDistanceFactor);
    alDopplerFactor(listener.flDopplerFactor);
    // The loop runs only when the factor changes. It updates 3-D voices whose source is not
    // relative; relative sources, including disabled ones, keep the factor they had.
    if (listener.flRolloffFactor != m_rolloff) {
        m_rolloff = listener.flRolloffFactor;
        for (const auto& entry : m_voices) {
            ALint relative = AL_FALSE;
            alGetSourcei(entry.second.source, AL_SOURCE_RELATIVE, &relative);
            if (entry.second.is3D && relative == AL_FALSE)
                alSourcef(entry.second.source, AL_ROLLOFF_FACTOR, m_rolloff);
        }
    }
}
