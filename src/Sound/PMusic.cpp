/*
 * Plays one music track through a platform music stream. Play builds the stream and loads the
 * file, Start runs it, Execute is the per-frame step that reacts to the end and restarts looping
 * tracks, and Stop halts and rewinds. m_loaded guards every stream call except the one in
 * SetVolume, which needs only a stream.
 */
#include "Sound/PMusic.h"

#include "core/PConfig.h"
#include "platform/PDXError.h"
#include "platform/audio/IPMusicStream.h"
#include "platform/audio/PVolumeLaw.h"

// Reports a failed stream call with the line it failed on; answers whether hr failed.
#define MUSIC_FAILED(hr) (FAILED(hr) && (LogDXError(kSource, __LINE__, hr), true))

// Starts from the configured music volume, which each successful Play applies.
CPMusic::CPMusic() : m_volume(g_musicVolume) {}

CPMusic::~CPMusic() { ReleaseGraph(); }

void CPMusic::ReleaseGraph() { m_stream.reset(); }

void CPMusic::Play(const std::string& fileName, bool loop)
{
    ReleaseGraph();
    m_loaded = false;
    m_name = fileName;
    const std::string path = std::string(kFolder) + "\\" + fileName;
    m_loop = loop;
    m_stream = CreateMusicStream();
    if (!m_stream)
        return;                                  // no output device: silent, as designed
    if (MUSIC_FAILED(m_stream->RenderFile(path)))
        return;
    m_loaded = true;
    SetVolume(m_volume);
}

bool CPMusic::Start()
{
    // Having no track counts as success; a success code other than S_OK from Run answers false
    // with no log line.
    if (!m_loaded)
        return true;
    const HRESULT hr = m_stream->Run();
    if (MUSIC_FAILED(hr))
        return false;
    SetVolume(m_volume);
    return hr == S_OK;
}

void CPMusic::Stop()
{
    if (!m_loaded)
        return;
    // The rewind runs only after a stop that succeeded.
    if (MUSIC_FAILED(m_stream->Stop()))
        return;
    MUSIC_FAILED(m_stream->Rewind());
}

HRESULT CPMusic::SetVolume(float v)
{
    m_volume = v;
    if (!m_stream)
        return S_OK;
    const HRESULT hr = m_stream->SetVolume(VolumeToMillibels(v));
    if (MUSIC_FAILED(hr))
        return S_OK;
    return hr;
}

void CPMusic::Execute()
{
    if (!m_loaded)
        return;
    m_stream->Pump();
    long code = 0;
    if (m_stream->GetEvent(&code) && code == EC_COMPLETE) {
        if (MUSIC_FAILED(m_stream->Stop()) || MUSIC_FAILED(m_stream->Rewind()))
            return;
    }
    int state = kMusicStateStopped;
    // A track that is not running and loops is rewound and run, which also starts a looping track
    // that Play loaded but nothing started.
    if (MUSIC_FAILED(m_stream->GetState(&state)) || state == kMusicStateRunning)
        return;
    if (m_loop) {
        if (MUSIC_FAILED(m_stream->Rewind()))
            return;
        MUSIC_FAILED(m_stream->Run());
    }
}
