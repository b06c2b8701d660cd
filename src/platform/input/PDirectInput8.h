// PDirectInput8.h - the DirectInput object of the stand-in: makes the system keyboard and mouse
// on the back-end it was created on.
#pragma once
#include "platform/input/IPInputBackend.h"

class CPDirectInput8 : public IDirectInput8A {
public:
    explicit CPDirectInput8(IPInputBackend& backend); // count 1; the back-end must outlive it

    ULONG AddRef() override;
    ULONG Release() override;                    // deletes the object at 0; devices live on
    HRESULT CreateDevice(const GUID& device, IDirectInputDevice8A** out, void* outer) override;

private:
    ~CPDirectInput8() override = default;

    IPInputBackend& m_backend;
    ULONG           m_refCount = 1;
};
