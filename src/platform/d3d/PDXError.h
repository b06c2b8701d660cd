// PDXError.h - names and descriptions of DirectX result codes, and the error report.
//
// The graphics layer's codes (D3DERR_*, D3DXERR_*, the common E_* and S_* codes) are known from
// the start; other platform layers add theirs with DXRegisterErrorStrings.
#pragma once
#include "platform/PWinTypes.h"

#include <cstddef>

struct SPDXErrorString {
    HRESULT     code;
    const char* name;                            // e.g. "D3DERR_INVALIDCALL"
    const char* description;                     // one sentence
};

// The code's name; "0x%08X" of the code when it is unknown. The text lives until the next call
// for an unknown code.
const char* DXGetErrorString9A(HRESULT hr);
// The code's description; "Unknown error." when it is unknown.
const char* DXGetErrorDescription9A(HRESULT hr);
// Adds codes (the table must outlive the program; an entry for a known code replaces it).
void DXRegisterErrorStrings(const SPDXErrorString* table, size_t count);

// Logs "DXError if %s on line %d\n%s\n%s\n" at level 0 with the source file's path (e.g.
// "Render\PRender"), the line, and the code's name and description. Answers hr.
HRESULT LogDXError(const char* source, int line, HRESULT hr);
