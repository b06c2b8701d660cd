// PDSound8.h - the DirectSound 8 interface of the sound layer.
//
// The subset of DirectSound 8 that the sound device calls, with the platform's names, arguments,
// states and result codes: the device makes a primary buffer (output format, 3-D listener) and
// secondary buffers holding whole PCM sounds; a secondary buffer is locked and filled, then
// played once or looped, stopped (the play position stays where it is), rewound, and given a
// volume in hundredths of a decibel and a frequency in Hz; a buffer made with DSBCAPS_CTRL3D
// answers a 3-D interface with its position, velocity and distances. Coordinates follow the
// platform's left-handed convention: the listener's right is top x front.
//
// Objects are reference counted like COM objects: whoever receives one owns one reference and
// gives it back with Release; the object is destroyed when the last reference goes. Where the
// sound goes is a back-end (IPAudioBackend.h): OpenAL in the game, a recorder in tests.
#pragma once
#include "platform/PD3DTypes.h"
#include "base/PWinTypes.h"

#include <cstdint>

// The sound layer accepts any window (HWND), even null.

inline constexpr GUID GUID_NULL{0};
inline constexpr GUID IID_IDirectSound3DBuffer{0x279AFA86};
inline constexpr GUID IID_IDirectSound3DListener{0x279AFA84};
inline constexpr GUID DS3DALG_HRTF_FULL{0xC2413340};
inline constexpr GUID DS3DALG_HRTF_LIGHT{0xC2413342};

// Result codes.
constexpr HRESULT DS_OK                 = S_OK;
constexpr HRESULT DSERR_GENERIC         = E_FAIL;
constexpr HRESULT DSERR_INVALIDPARAM    = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY     = E_OUTOFMEMORY;
constexpr HRESULT DSERR_UNSUPPORTED     = E_NOTIMPL;
constexpr HRESULT DSERR_NOINTERFACE     = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DSERR_NOAGGREGATION   = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_CONTROLUNAVAIL  = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL     = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT       = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER        = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST      = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_UNINITIALIZED   = static_cast<HRESULT>(0x887800AAu);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3, DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER   = 0x00000001;
constexpr DWORD DSBCAPS_STATIC          = 0x00000002;
constexpr DWORD DSBCAPS_CTRL3D          = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY   = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN         = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME      = 0x00000080;
constexpr DWORD DSBCAPS_GLOBALFOCUS     = 0x00008000;

// Play flags and status bits.
constexpr DWORD DSBPLAY_LOOPING     = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING    = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING    = 0x00000004;

// Lock flags.
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER    = 0x00000002;

// Limits.
constexpr LONG  DSBVOLUME_MIN    = -10000;       // hundredths of a decibel
constexpr LONG  DSBVOLUME_MAX    = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;          // Hz
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN      = 4;            // bytes of a secondary buffer
constexpr DWORD DSBSIZE_MAX      = 0x0FFFFFFF;

// 3-D modes and the apply flag.
constexpr DWORD DS3DMODE_NORMAL       = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE      = 2;
constexpr DWORD DS3D_IMMEDIATE        = 0;
constexpr DWORD DS3D_DEFERRED         = 1;

constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr DWORD DS3D_DEFAULTCONEANGLE   = 360;
constexpr LONG  DS3D_DEFAULTCONEOUTSIDEVOLUME = 0;
constexpr float DS3D_DEFAULTDISTANCEFACTOR = 1.0f;
constexpr float DS3D_DEFAULTROLLOFFFACTOR  = 1.0f;
constexpr float DS3D_DEFAULTDOPPLERFACTOR  = 1.0f;

// Wave formats.
constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 2)
// The wave format as it lies in a file: 16 bytes of PCM description, then the size of the
// extra bytes that follow the record (0 for PCM).
struct WAVEFORMATEX {
    WORD  wFormatTag;
    WORD  nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD  nBlockAlign;
    WORD  wBitsPerSample;
    WORD  cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the wave format record is 18 bytes");

struct DSBUFFERDESC {
    DWORD         dwSize = sizeof(DSBUFFERDESC);
    DWORD         dwFlags = 0;
    DWORD         dwBufferBytes = 0;             // 0 for the primary buffer
    DWORD         dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;   // null for the primary buffer
    GUID      guid3DAlgorithm = GUID_NULL;
};

struct DS3DBUFFER {
    DWORD     dwSize = sizeof(DS3DBUFFER);
    D3DVECTOR vPosition{0, 0, 0};
    D3DVECTOR vVelocity{0, 0, 0};
    DWORD     dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    DWORD     dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    D3DVECTOR vConeOrientation{0, 0, 1};
    LONG      lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    float     flMinDistance = DS3D_DEFAULTMINDISTANCE;
    float     flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD     dwMode = DS3DMODE_NORMAL;
};

struct DS3DLISTENER {
    DWORD     dwSize = sizeof(DS3DLISTENER);
    D3DVECTOR vPosition{0, 0, 0};
    D3DVECTOR vVelocity{0, 0, 0};
    D3DVECTOR vOrientFront{0, 0, 1};
    D3DVECTOR vOrientTop{0, 1, 0};
    float     flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    float     flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    float     flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
};

class IDirectSoundBuffer;

class IDirectSound8 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // A primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) or a secondary buffer of
    // dwBufferBytes (DSBSIZE_MIN .. DSBSIZE_MAX) in a PCM format of 8 or 16 bits and 1 or 2
    // channels (one channel with DSBCAPS_CTRL3D). The buffer comes back silent.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void* outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    virtual ~IDirectSound8() = default;
};

class IDirectSoundBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // IID_IDirectSound3DBuffer on a buffer made with DSBCAPS_CTRL3D, IID_IDirectSound3DListener
    // on a primary buffer made with it; DSERR_NOINTERFACE otherwise (*out null).
    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;

    // The primary buffer's output format; DSERR_INVALIDCALL on a secondary buffer.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;

    // A secondary buffer's bytes from offset: one or two pieces (the second when the range
    // wraps past the end). The bytes reach the sound at Unlock.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                         DWORD* bytes2, DWORD flags) = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;

    // Playing a playing buffer keeps it playing from where it is (only the looping flag
    // changes); a stopped one starts from its play position.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;                  // pauses: the play position stays
    virtual HRESULT SetCurrentPosition(DWORD position) = 0; // bytes; playing buffers jump
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT Restore() = 0;

    virtual HRESULT SetVolume(LONG volume) = 0;  // DSBVOLUME_MIN .. DSBVOLUME_MAX
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0; // DSBFREQUENCY_MIN .. MAX; 0 the format's
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound3DBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetAllParameters(DS3DBUFFER* params) = 0;
    // Distances must be positive with the minimum not above the maximum, the mode one of the
    // three DS3DMODE values.
    virtual HRESULT SetAllParameters(const DS3DBUFFER* params, DWORD apply) = 0;

protected:
    virtual ~IDirectSound3DBuffer() = default;
};

class IDirectSound3DListener {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetAllParameters(DS3DLISTENER* params) = 0;
    virtual HRESULT SetAllParameters(const DS3DLISTENER* params, DWORD apply) = 0;

protected:
    virtual ~IDirectSound3DListener() = default;
};

// Opens the default output device (guid null) on the back-end in use. DSERR_NODRIVER when no
// output device can be opened; DSERR_NOAGGREGATION with an outer object.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, void* outer);
