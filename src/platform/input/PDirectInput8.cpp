/*
 * Creates the DirectInput object, and through it the keyboard and mouse devices, on the back-end
 * in use at creation. Both factories first clear the out-pointer, then let the back-end impose a
 * failure before any argument is checked, and only then validate the arguments in a fixed order.
 */
#include "platform/input/PDirectInput8.h"

#include "platform/input/PDIError.h"
#include "platform/input/PDirectInputDevice8.h"

CPDirectInput8::CPDirectInput8(IPInputBackend& backend) : m_backend(backend) {}

ULONG CPDirectInput8::AddRef()
{
    return ++m_refCount;
}

ULONG CPDirectInput8::Release()
{
    // At zero the object deletes itself; devices already made hold the back-end directly, not this
    // object.
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT CPDirectInput8::CreateDevice(const GUID& device, IDirectInputDevice8A** out, void* outer)
{
    if (out)
        *out = nullptr;
    // An unknown id maps to Input, so Intercept sees it before DIERR_DEVICENOTREG is returned.
    const EPDIDevice kind = device == GUID_SysKeyboard ? EPDIDevice::Keyboard
                          : device == GUID_SysMouse    ? EPDIDevice::Mouse
                                                       : EPDIDevice::Input;
    if (HRESULT hr = m_backend.Intercept(EPDICall::CreateDevice, kind); FAILED(hr))
        return hr;
    if (!out)
        return DIERR_INVALIDPARAM;
    if (outer)
        return DIERR_NOAGGREGATION;
    if (kind == EPDIDevice::Input)
        return DIERR_DEVICENOTREG;
    *out = new CPDirectInputDevice8(kind, m_backend);
    return DI_OK;
}

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out, void* outer)
{
    RegisterInputErrorStrings();
    if (out)
        *out = nullptr;
    IPInputBackend& backend = GetInputBackend();
    if (HRESULT hr = backend.Intercept(EPDICall::Create, EPDIDevice::Input); FAILED(hr))
        return hr;
    if (!out)
        return DIERR_INVALIDPARAM;
    // The version is checked before the interface, so a wrong version is reported even alongside a
    // wrong iid.
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (iid != IID_IDirectInput8A)
        return DIERR_NOINTERFACE;
    if (outer)
        return DIERR_NOAGGREGATION;
    *out = static_cast<IDirectInput8A*>(new CPDirectInput8(backend));
    return DI_OK;
}
