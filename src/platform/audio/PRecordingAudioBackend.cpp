/*
 * Stands in for the audio back-end in tests: it plays nothing, keeps each voice's state in a map
 * keyed by ids handed out from 1 upward, and appends a "name voice" line to the log for every
 * setter. Tests plan failures per call kind with Fail, which Intercept then spends, and mark
 * voices lost with LoseVoice, which RestoreVoice then refuses for the planned number of calls.
 * Voice calls on an unknown id change no state, but the setters still log them.
 */
#include "platform/audio/PRecordingAudioBackend.h"

void CPRecordingAudioBackend::Fail(EPDSCall call, HRESULT result, int count, int after)
{
    // Replaces any earlier plan for the same call kind. For example, Fail(Play, E, 2, 1) lets the
    // next Play through, answers E to the two after it, and then passes every call again.
    m_faults[call] = {result, count, after};
}

HRESULT CPRecordingAudioBackend::Intercept(EPDSCall call)
{
    auto it = m_faults.find(call);
    // A missing plan and a spent plan (count 0) both let the call through.
    if (it == m_faults.end() || it->second.count <= 0)
        return DS_OK;
    SPFault& fault = it->second;
    // The `after` calls are used up before any failure, and they do not touch count.
    if (fault.after > 0) {
        --fault.after;
        return DS_OK;
    }
    --fault.count;
    return fault.result;
}

void CPRecordingAudioBackend::Record(const char* call, int voice)
{
    m_log.push_back(std::string(call) + " " + std::to_string(voice));
}

CPRecordingAudioBackend::SPVoiceState* CPRecordingAudioBackend::Find(int voice)
{
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? nullptr : &it->second;
}

const CPRecordingAudioBackend::SPVoiceState* CPRecordingAudioBackend::GetVoice(int voice) const
{
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? nullptr : &it->second;
}

bool CPRecordingAudioBackend::Open()
{
    if (!m_canOpen)
        return false;
    ++m_openCount;
    return true;
}

void CPRecordingAudioBackend::Close() { --m_openCount; }

void CPRecordingAudioBackend::SetOutputFormat(const WAVEFORMATEX& format)
{
    m_output = format;
    m_hasOutput = true;
    Record("SetOutputFormat", 0);
}

int CPRecordingAudioBackend::CreateVoice(const WAVEFORMATEX& format, bool is3D)
{
    // No id is taken while exhausted, so GetLastVoice still names the last voice that was really
    // made.
    if (m_exhausted)
        return 0;
    const int id = m_nextVoice++;
    // operator[] makes a default state (gain 1, pitch 1, stopped), which the next two lines fill
    // in.
    SPVoiceState& state = m_voices[id];
    state.format = format;
    state.is3D = is3D;
    Record("CreateVoice", id);
    return id;
}

void CPRecordingAudioBackend::DestroyVoice(int voice)
{
    // Erasing an unknown id does nothing, but the call is still logged.
    m_voices.erase(voice);
    Record("DestroyVoice", voice);
}

void CPRecordingAudioBackend::SetVoiceData(int voice, const void* bytes, DWORD size)
{
    if (SPVoiceState* v = Find(voice)) {
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        // New data stops the voice and rewinds it to 0, so a caller that wants playback to go on
        // must read the state first and restore it afterwards.
        v->data.assign(first, first + size);
        v->playing = false;
        v->position = 0;
    }
    Record("SetVoiceData", voice);
}

void CPRecordingAudioBackend::PlayVoice(int voice, bool looping)
{
    if (SPVoiceState* v = Find(voice)) {
        v->playing = true;
        v->looping = looping;
        // plays counts every PlayVoice, including one made on a voice that is already playing.
        ++v->plays;
    }
    Record("PlayVoice", voice);
}

void CPRecordingAudioBackend::SetVoiceLooping(int voice, bool looping)
{
    if (SPVoiceState* v = Find(voice))
        v->looping = looping;
    Record("SetVoiceLooping", voice);
}

void CPRecordingAudioBackend::PauseVoice(int voice)
{
    if (SPVoiceState* v = Find(voice))
        v->playing = false;
    Record("PauseVoice", voice);
}

bool CPRecordingAudioBackend::IsVoicePlaying(int voice)
{
    const SPVoiceState* v = Find(voice);
    return v && v->playing;
}

void CPRecordingAudioBackend::SetVoicePosition(int voice, DWORD byteOffset)
{
    if (SPVoiceState* v = Find(voice))
        v->position = byteOffset;
    Record("SetVoicePosition", voice);
}

DWORD CPRecordingAudioBackend::GetVoicePosition(int voice)
{
    const SPVoiceState* v = Find(voice);
    return v ? v->position : 0;
}

void CPRecordingAudioBackend::SetVoiceGain(int voice, float gain)
{
    if (SPVoiceState* v = Find(voice))
        v->gain = gain;
    Record("SetVoiceGain", voice);
}

void CPRecordingAudioBackend::SetVoicePitch(int voice, float pitch)
{
    if (SPVoiceState* v = Find(voice))
        v->pitch = pitch;
    Record("SetVoicePitch", voice);
}

void CPRecordingAudioBackend::SetVoice3D(int voice, const SPVoice3D& placement)
{
    if (SPVoiceState* v = Find(voice))
        v->placement = placement;
    Record("SetVoice3D", voice);
}

void CPRecordingAudioBackend::SetListener(const DS3DLISTENER& listener)
{
    m_listener = listener;
    m_hasListener = true;
    Record("SetListener", 0);
}

void CPRecordingAudioBackend::FinishVoice(int voice)
{
    SPVoiceState* v = Find(voice);
    // Only a playing voice that was played once ends here; a paused or looping voice keeps its
    // state.
    if (!v || !v->playing || v->looping)
        return;
    v->playing = false;
    v->position = 0;
}

void CPRecordingAudioBackend::LoseVoice(int voice, int restoreFailures)
{
    if (SPVoiceState* v = Find(voice)) {
        v->lost = true;
        v->playing = false;
        // The planned refusals are stored per voice and count down in RestoreVoice.
        m_restoreFailures[voice] = restoreFailures;
    }
}

bool CPRecordingAudioBackend::IsVoiceLost(int voice)
{
    const SPVoiceState* v = Find(voice);
    return v && v->lost;
}

bool CPRecordingAudioBackend::RestoreVoice(int voice)
{
    SPVoiceState* v = Find(voice);
    // An unknown voice restores at once.
    if (!v)
        return true;
    // operator[] inserts 0 for a voice that was never lost, so its restore succeeds.
    if (m_restoreFailures[voice] > 0) {
        --m_restoreFailures[voice];
        return false;
    }
    v->lost = false;
    // The data keeps its size but is zeroed, to stand in for fresh memory after a loss.
    v->data.assign(v->data.size(), 0);
    return true;
}
