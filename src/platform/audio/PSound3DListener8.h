// PSound3DListener8.h - the 3-D listener of a device, reached through its primary buffer: where
// the listener stands, how it moves and which way it faces (front and top, left-handed: its
// right is top x front). Holds a reference to the device.
#pragma once
#include "platform/audio/PDSRefCounted.h"

class CPDirectSound8;

class CPSound3DListener8 : public CPDSRefCounted<IDirectSound3DListener> {
public:
    explicit CPSound3DListener8(CPDirectSound8& device);

    HRESULT GetAllParameters(DS3DLISTENER* params) override;
    // Front and top must be non-zero and not parallel; factors not negative.
    HRESULT SetAllParameters(const DS3DLISTENER* params, DWORD apply) override;

protected:
    ~CPSound3DListener8() override;

private:
    CPDirectSound8& m_device;
};
