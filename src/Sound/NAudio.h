// NAudio.h - the sound device manager: device, 3-D listener, sound cache, named sounds.
//
// (The start-up shape only: the shell creates it, initialises it with the window and places the
// listener; the device itself comes with the sound part of the engine.)
#pragma once
#include "core/PSingleton.h"
#include "platform/PD3DTypes.h"

class IPAppWindow;

class CNAudio : public CPSingleton<CNAudio> {
public:
    virtual ~CNAudio() = default;

    void Init(IPAppWindow* window) {}
    void SetListenerPosition(const D3DVECTOR& position, const D3DVECTOR& velocity) {}
    void SetListenerOrientation(const D3DVECTOR& top, const D3DVECTOR& front) {}
    void ClearNamedSounds() {}                   // empties the table of named sounds
    void UnloadCachedSounds() {}                 // stops and drops every cached sound
};
