/*
 * Keeps the back-end choice, the armed faults, the cooperative level and the recording adapter's
 * formats and shader version in one record for the whole process. Every static method of
 * CPD3DBackend reads or writes that record, and Reset replaces it with a freshly built default.
 */
#include "platform/d3d/PD3DBackend.h"

#include <algorithm>
#include <array>

namespace {

// One armed fault: the result to answer and how many calls are still to answer it; a count of 0 or
// less means disarmed.
struct SPArmedFault {
    HRESULT result = D3D_OK;
    int     count = 0;
};

struct SPBackendSettings {
    EPD3DBackend type = EPD3DBackend::OpenGL;
    std::array<SPArmedFault, static_cast<size_t>(EPD3DFault::Count)> faults{};
    HRESULT cooperativeLevel = D3D_OK;
    std::vector<D3DFORMAT> accepted = {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5,
                                       D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
    DWORD pixelShaderVersion = D3DPS_VERSION(2, 0);
};

// The one record built on first use; every device and test reads the same instance.
SPBackendSettings& Settings()
{
    static SPBackendSettings settings;
    return settings;
}

} // namespace

void CPD3DBackend::SetType(EPD3DBackend type) { Settings().type = type; }
EPD3DBackend CPD3DBackend::GetType() { return Settings().type; }

void CPD3DBackend::Fail(EPD3DFault fault, HRESULT result, int count)
{
    // Overwrites any earlier arming of this kind, including its remaining count.
    Settings().faults[static_cast<size_t>(fault)] = {result, count};
}

HRESULT CPD3DBackend::TakeFault(EPD3DFault fault)
{
    SPArmedFault& armed = Settings().faults[static_cast<size_t>(fault)];
    // Example: after Fail(LockTexture, D3DERR_INVALIDCALL, 2) the next two calls get
    // D3DERR_INVALIDCALL and the third gets D3D_OK.
    if (armed.count <= 0)
        return D3D_OK;
    --armed.count;
    return armed.result;
}

void CPD3DBackend::SetCooperativeLevel(HRESULT result) { Settings().cooperativeLevel = result; }
HRESULT CPD3DBackend::GetCooperativeLevel() { return Settings().cooperativeLevel; }

void CPD3DBackend::SetAcceptedFormats(const std::vector<D3DFORMAT>& formats) { Settings().accepted = formats; }

bool CPD3DBackend::IsFormatAccepted(D3DFORMAT format)
{
    const auto& accepted = Settings().accepted;
    return std::find(accepted.begin(), accepted.end(), format) != accepted.end();
}

void CPD3DBackend::SetPixelShaderVersion(DWORD version) { Settings().pixelShaderVersion = version; }
DWORD CPD3DBackend::GetPixelShaderVersion() { return Settings().pixelShaderVersion; }

// Assigning a default-built record sets every fault count back to 0 and restores the OpenGL type
// and the five accepted formats.
void CPD3DBackend::Reset() { Settings() = SPBackendSettings(); }
