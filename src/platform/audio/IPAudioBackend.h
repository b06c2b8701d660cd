// IPAudioBackend.h - where the DirectSound stand-in sends its sounds.
//
// The objects of PDSound8.h keep the platform's rules (formats, limits, play and stop semantics,
// the 3-D parameter records, result codes) and hand each secondary buffer to the back-end as a
// voice: its PCM bytes, whether it plays and loops, its play position, gain, pitch and 3-D
// placement. Two back-ends exist: OpenAL (the game's, POpenALBackend.h) and a recorder for tests
// (PRecordingAudioBackend.h). A back-end may also impose a failure on any call, which the
// objects answer before doing anything.
//
// Vectors reach the back-end in the platform's left-handed coordinates, unchanged; a back-end
// with other axes converts them itself.
#pragma once
#include "platform/audio/PDSound8.h"

// The calls of the stand-in, for failures imposed by a back-end.
enum class EPDSCall {
    Create,                                      // DirectSoundCreate8
    SetCooperativeLevel,
    CreateSoundBuffer,
    SetFormat,                                   // the primary buffer's
    QueryInterface,
    Lock,
    GetFrequency,
    SetFrequency,
    SetVolume,
    Play,
    GetBufferParameters,                         // IDirectSound3DBuffer::GetAllParameters
    SetBufferParameters,
    GetListenerParameters,                       // IDirectSound3DListener::GetAllParameters
    SetListenerParameters,
};

// The 3-D placement of a voice, in the platform's coordinates.
struct SPVoice3D {
    D3DVECTOR position{0, 0, 0};
    D3DVECTOR velocity{0, 0, 0};
    float     minDistance = DS3D_DEFAULTMINDISTANCE;
    float     maxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD     mode = DS3DMODE_NORMAL;
};

class IPAudioBackend {
public:
    virtual ~IPAudioBackend() = default;

    // A failure code to answer in place of the call, or DS_OK to let it run.
    virtual HRESULT Intercept(EPDSCall call) { return DS_OK; }

    // Opens the output; false when no output device can be had. Balanced by Close: a device
    // object opens on creation and closes on destruction.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The primary buffer's format, as set.
    virtual void SetOutputFormat(const WAVEFORMATEX& format) {}

    // A voice for PCM data of the format (8 or 16 bits, 1 or 2 channels); 0 when none can be
    // had. 3-D voices are mono and placed in the world; the others are heard in the head.
    virtual int  CreateVoice(const WAVEFORMATEX& format, bool is3D) = 0;
    virtual void DestroyVoice(int voice) = 0;
    // The voice's whole sound (size bytes, whole frames); the play position goes back to 0.
    virtual void SetVoiceData(int voice, const void* bytes, DWORD size) = 0;

    // Starts a voice that does not play from its play position; the caller never asks for a
    // playing voice to start.
    virtual void PlayVoice(int voice, bool looping) = 0;
    virtual void SetVoiceLooping(int voice, bool looping) = 0;
    virtual void PauseVoice(int voice) = 0;      // keeps the play position
    virtual bool IsVoicePlaying(int voice) = 0;  // false once a voice played once has ended
    virtual void SetVoicePosition(int voice, DWORD byteOffset) = 0;
    virtual DWORD GetVoicePosition(int voice) = 0;
    virtual void SetVoiceGain(int voice, float gain) = 0;   // 1 is full, linear amplitude
    virtual void SetVoicePitch(int voice, float pitch) = 0; // playback rate / data rate, > 0
    virtual void SetVoice3D(int voice, const SPVoice3D& placement) = 0;
    virtual void SetListener(const DS3DLISTENER& listener) = 0;

    // Lost voices: the platform may take a buffer's memory away. A lost voice answers
    // DSBSTATUS_BUFFERLOST until restored; a restored voice has lost its bytes. Neither OpenAL
    // nor the recorder loses voices unless a test says so.
    virtual bool IsVoiceLost(int voice) { return false; }
    virtual bool RestoreVoice(int voice) { return true; } // false: still lost, try again
};

// The back-end in use: the one installed, otherwise the OpenAL back-end (made on first use).
IPAudioBackend& GetAudioBackend();
// Installs a back-end (null restores the OpenAL one); answers the previous installed one or null.
// Device objects keep the back-end they were made on, so it must outlive them.
IPAudioBackend* SetAudioBackend(IPAudioBackend* backend);
