// PWinTypes.h - the Windows scalar types and result codes the engine's interfaces keep.
//
// Loaders and initialisers answer S_OK (0) or E_FAIL; device calls answer their own codes,
// named and described by the DirectX error strings of the graphics layer.
#pragma once
#include <cstdint>

using HRESULT = int32_t;
using DWORD   = uint32_t;
using WORD    = uint16_t;
using BYTE    = uint8_t;
using UINT    = uint32_t;
using BOOL    = int32_t;
using LONG    = int32_t;
using ULONG   = uint32_t;
using HANDLE  = void*;
using HWND    = void*;                           // each layer says what window it takes here

// An interface, device or algorithm identifier: the platform's GUIDs, reduced to a number.
struct GUID {
    uint32_t value;
    bool operator==(const GUID& other) const { return value == other.value; }
    bool operator!=(const GUID& other) const { return value != other.value; }
};

constexpr HRESULT S_OK          = 0;
constexpr HRESULT S_FALSE       = 1;
constexpr HRESULT E_FAIL        = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG  = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTIMPL     = static_cast<HRESULT>(0x80004001u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
