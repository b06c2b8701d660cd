// PSound3DBuffer8.h - the 3-D interface of a secondary buffer made with DSBCAPS_CTRL3D: its
// position, velocity, distances and mode, handed to the buffer's voice when set. Holds a
// reference to the buffer.
#pragma once
#include "platform/audio/IPAudioBackend.h"
#include "platform/audio/PDSRefCounted.h"

class CPSoundBuffer8;

// The voice placement of a 3-D parameter record.
SPVoice3D ToVoice3D(const DS3DBUFFER& params);

class CPSound3DBuffer8 : public CPDSRefCounted<IDirectSound3DBuffer> {
public:
    explicit CPSound3DBuffer8(CPSoundBuffer8& buffer);

    HRESULT GetAllParameters(DS3DBUFFER* params) override;
    HRESULT SetAllParameters(const DS3DBUFFER* params, DWORD apply) override;

protected:
    ~CPSound3DBuffer8() override;

private:
    CPSoundBuffer8& m_buffer;
};
