// PDirect3D9.h - the Direct3D object: adapter queries and device creation for one back-end.
#pragma once
#include "platform/d3d/PD3DBackend.h"
#include "platform/d3d/PD3D9.h"

// The Direct3D entry object for one back-end, fixed at construction and kept for its lifetime; its
// reference count is kept by hand and starts at one, held by its creator.
class CPDirect3D9 final : public IDirect3D9 {
public:
    explicit CPDirect3D9(EPD3DBackend backend) : m_backend(backend) {}

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                            D3DFORMAT BackBufferFormat, BOOL bWindowed) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    // Private, so code outside the class cannot delete the object; destruction has to come from
    // within the class.
    ~CPDirect3D9() override = default;

    EPD3DBackend m_backend;
    ULONG        m_refs = 1;
};
