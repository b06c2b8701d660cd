// PDXError.h - names and descriptions of the platform layers' result codes, and the error
// report every layer writes.
//
// The graphics codes (D3DERR_*, D3DXERR_*) and the common E_* and S_* codes are known from the
// start; the input and sound layers add theirs with DXRegisterErrorStrings.
#pragma once
#include "base/PWinTypes.h"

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
// Adds codes; a code that is known already keeps its first name (the common E_* and S_* codes
// are shared by every layer). Registering the same table again changes nothing.
void DXRegisterErrorStrings(const SPDXErrorString* table, size_t count);

// Logs "DXError if %s on line %d\n%s\n%s\n" at level 0 with the source file's path (e.g.
// "Render\PRender"), the line, and the code's name and description. Answers hr.
HRESULT LogDXError(const char* source, int line, HRESULT hr);
