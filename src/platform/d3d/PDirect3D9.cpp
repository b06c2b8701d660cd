/*
 * Implements the Direct3D 9 entry object. Direct3DCreate9 checks the SDK version and builds a
 * CPDirect3D9 for the back-end type CPD3DBackend reports. That object answers adapter-format and
 * caps queries and creates devices. CreateDevice first takes any injected fault, then checks the
 * arguments. It then builds either an OpenGL device, which fills the present parameters from the
 * window, or a recording device, after filling a missing back-buffer size and format with
 * defaults.
 */
#include "platform/d3d/PDirect3D9.h"

#include "base/PLog.h"
#include "platform/d3d/PGLDevice.h"
#include "platform/d3d/PRecordingDevice.h"

namespace {

// Read only on the recording path; the OpenGL path returns before these defaults are applied.
constexpr UINT kDefaultWidth = 640;              // a windowed recording device without a size
constexpr UINT kDefaultHeight = 480;

bool IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D32;
}

} // namespace

IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    if (SDKVersion != D3D_SDK_VERSION)
        return nullptr;
    return new CPDirect3D9(CPD3DBackend::GetType());
}

ULONG CPDirect3D9::Release()
{
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

HRESULT CPDirect3D9::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                     D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    if (Adapter != D3DADAPTER_DEFAULT || DevType != D3DDEVTYPE_HAL || !IsDisplayFormat(AdapterFormat) ||
        !IsDisplayFormat(BackBufferFormat))
        return D3DERR_NOTAVAILABLE;
    // A windowed device, or any OpenGL device, accepts every display format that passed the check
    // above; only a full-screen recording device asks the back-end which formats it takes.
    if (bWindowed || m_backend == EPD3DBackend::OpenGL)
        return D3D_OK;
    return CPD3DBackend::IsFormatAccepted(AdapterFormat) && CPD3DBackend::IsFormatAccepted(BackBufferFormat)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT CPDirect3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (!pCaps || Adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    *pCaps = D3DCAPS9();
    pCaps->DeviceType = DeviceType;
    pCaps->MaxTextureWidth = pCaps->MaxTextureHeight = 8192;
    pCaps->MaxTextureBlendStages = kD3DTextureStages;
    pCaps->MaxSimultaneousTextures = kD3DTextureStages;
    pCaps->MaxActiveLights = kD3DMaxLights;
    pCaps->MaxPrimitiveCount = 0xFFFFF;
    pCaps->MaxVertexIndex = 0xFFFFFF;
    pCaps->MaxStreams = 1;
    pCaps->VertexShaderVersion = D3DVS_VERSION(0, 0);
    // The recording back-end reports a version chosen by CPD3DBackend; every other back-end
    // reports 2.0.
    pCaps->PixelShaderVersion = m_backend == EPD3DBackend::Recording ? CPD3DBackend::GetPixelShaderVersion()
                                                                     : D3DPS_VERSION(2, 0);
    return D3D_OK;
}

HRESULT CPDirect3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                  D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppReturnedDeviceInterface)
{
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    // The injected fault is taken before the argument checks, so even a call with bad parameters
    // fails with the injected code.
    const HRESULT injected = CPD3DBackend::TakeFault(EPD3DFault::CreateDevice);
    if (FAILED(injected))
        return injected;
    // A windowed device may leave its size and format unset; a full-screen device must give them.
    if (!pp || Adapter != D3DADAPTER_DEFAULT || DeviceType != D3DDEVTYPE_HAL ||
        (pp->EnableAutoDepthStencil && !IsDepthFormat(pp->AutoDepthStencilFormat)) ||
        (!pp->Windowed && (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 ||
                           !IsDisplayFormat(pp->BackBufferFormat))))
        return D3DERR_INVALIDCALL;
    // The present parameters' window takes precedence over the focus window.
    HWND window = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
    if (m_backend == EPD3DBackend::OpenGL) {
        CPGLDevice* device = CPGLDevice::Create(window, *pp); // fills in the window's size
        if (!device)
            return D3DERR_NOTAVAILABLE;
        *ppReturnedDeviceInterface = device;
        return D3D_OK;
    }
    // The defaults are written into the caller's pp, so it sees them: a windowed call with width
    // 0, height 0 and D3DFMT_UNKNOWN comes back as 640x480 X8R8G8B8.
    if (pp->BackBufferWidth == 0)
        pp->BackBufferWidth = kDefaultWidth;
    if (pp->BackBufferHeight == 0)
        pp->BackBufferHeight = kDefaultHeight;
    if (pp->BackBufferFormat == D3DFMT_UNKNOWN)
        pp->BackBufferFormat = D3DFMT_X8R8G8B8;
    *ppReturnedDeviceInterface = new CPRecordingDevice(*pp);
    return D3D_OK;
}
