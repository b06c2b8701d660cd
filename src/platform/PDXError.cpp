/*
 * Names and descriptions of result codes live in one growing table. It starts as a copy of the
 * built-in graphics and common codes on first use, and other layers append to it. Every lookup is
 * a linear scan in which the first matching entry wins. Unknown codes get a hexadecimal name or a
 * generic description, and LogDXError writes both to the error log.
 */
#include "platform/PDXError.h"

#include "base/PLog.h"
#include "platform/d3d/PD3D9Types.h"

#include <cstdio>
#include <vector>

namespace {

// These built-in entries are copied into the table the first time any function here runs, so they
// always come first and win over any later duplicate.
const SPDXErrorString kGraphicsErrors[] = {
    {S_OK, "S_OK", "The function completed successfully."},
    {S_FALSE, "S_FALSE", "The call succeeded but did nothing."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory."},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {E_NOTIMPL, "E_NOTIMPL", "The function called is not supported at this time."},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION", "The device does not support a specified texture-blending operation for color values."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG", "The device does not support a specified texture-blending argument for color values."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION", "The device does not support a specified texture-blending operation for the alpha channel."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG", "The device does not support a specified texture-blending argument for the alpha channel."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS", "The application is requesting more texture-filtering operations than the device supports."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER", "The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE", "The device does not support the specified texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE", "The currently set render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The device does not support the specified texture filter."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "There is more data available than the specified buffer size can hold."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "The method call is invalid."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "The driver refused the call."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The device was still drawing from this surface."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "The device does not have enough display memory."},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data is invalid."},
};

// A function-local static, so the copy exists before the first lookup whatever the static
// initialisation order across files.
std::vector<SPDXErrorString>& Table()
{
    static std::vector<SPDXErrorString> table(std::begin(kGraphicsErrors), std::end(kGraphicsErrors));
    return table;
}

// A linear scan in insertion order; null when the code is absent. Answering the first match is
// what lets earlier registrations keep their names.
const SPDXErrorString* Find(HRESULT hr)
{
    for (const SPDXErrorString& entry : Table())
        if (entry.code == hr)
            return &entry;
    return nullptr;
}

} // namespace

const char* DXGetErrorString9A(HRESULT hr)
{
    if (const SPDXErrorString* entry = Find(hr))
        return entry->name;
    // A shared static buffer: "0x" plus eight hexadecimal digits makes ten characters plus the
    // terminator, within the 16 bytes. Each lookup of an unknown code overwrites it.
    static char unknown[16];
    std::snprintf(unknown, sizeof(unknown), "0x%08X", static_cast<unsigned>(hr));
    return unknown;
}

const char* DXGetErrorDescription9A(HRESULT hr)
{
    const SPDXErrorString* entry = Find(hr);
    return entry ? entry->description : "Unknown error.";
}

void DXRegisterErrorStrings(const SPDXErrorString* table, size_t count)
{
    // Each entry is checked against the table as it grows, so a code repeated within the same
    // table also keeps its first entry. The order of registration decides which name a shared code
    // shows.
    for (size_t i = 0; i < count; ++i)
        if (!Find(table[i].code))
            Table().push_back(table[i]);
}

HRESULT LogDXError(const char* source, int line, HRESULT hr)
{
    // The name and description are computed before the log call. The answer is hr itself, so a
    // call can wrap an expression and pass its result on.
    GetLog().Printf(EPLogLevel::Error, EPLogTag::DXError, "DXError if %s on line %d\n%s\n%s\n", source, line, DXGetErrorString9A(hr),
                    DXGetErrorDescription9A(hr));
    return hr;
}
