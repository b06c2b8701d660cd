// IPMusicStream.h - one music track played from a file, the stand-in for the music player's
// filter graph.
//
// A stream opens a local file by path, runs (plays), stops (pauses where it is), rewinds to the
// start, reports the end of the track once as an event and takes a volume in hundredths of a
// decibel (0 loudest). Like the graph it replaces, its state stays "running" after the end of
// the track until it is stopped; the end event tells the owner. Pump lets it do its work: the
// game's stream decodes the next small piece of the track there, once a frame, so a long track
// neither stalls a frame nor is held whole in memory.
//
// The game's stream decodes with FFmpeg and plays through OpenAL (PFFmpegMusicStream.h); tests
// install a factory of their own.
#pragma once
#include "base/PWinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

// Graph states and the end-of-track event code.
enum : int { kMusicStateStopped = 0, kMusicStatePaused = 1, kMusicStateRunning = 2 };
constexpr long EC_COMPLETE = 1;

// Result codes of the streams.
constexpr HRESULT VFW_E_NOT_FOUND       = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
constexpr HRESULT VFW_E_NOT_CONNECTED   = static_cast<HRESULT>(0x80040209u);

class IPMusicStream {
public:
    virtual ~IPMusicStream() = default;

    // Opens the file (a game path, resolved on disk; archives are not consulted).
    // VFW_E_NOT_FOUND when there is no such file, VFW_E_UNSUPPORTED_STREAM when it holds no
    // playable audio.
    virtual HRESULT RenderFile(const std::string& path) = 0;
    virtual HRESULT Run() = 0;                   // S_OK; VFW_E_NOT_CONNECTED before RenderFile
    virtual HRESULT Stop() = 0;                  // keeps the position
    virtual HRESULT Rewind() = 0;                // position 0
    virtual HRESULT GetState(int* state) = 0;
    // The next waiting event, at most one a call; false when none is waiting.
    virtual bool GetEvent(long* code) = 0;
    virtual HRESULT SetVolume(int32_t millibels) = 0; // -10000 .. 0
    virtual void Pump() {}                       // once a frame
};

using MusicStreamFactory = std::unique_ptr<IPMusicStream> (*)();

// A new stream from the factory installed, otherwise the game's stream; null when no output
// device can be opened (the player then has no track).
std::unique_ptr<IPMusicStream> CreateMusicStream();
// Installs a factory (null restores the game's); answers the previous installed one or null.
MusicStreamFactory SetMusicStreamFactory(MusicStreamFactory factory);
