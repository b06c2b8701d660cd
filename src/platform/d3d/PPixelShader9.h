// PPixelShader9.h - a GLSL fragment shader made by CreatePixelShader.
#pragma once
#include "platform/d3d/PResource9.h"

#include <string>

class CPPixelShader9 final : public IDirect3DPixelShader9, public CPResource9 {
public:
    CPPixelShader9(CPDevice9& device, std::string source);
    ~CPPixelShader9() override;                  // frees the back-end program

    ULONG AddRef() override { return AddRefExternal(); }
    ULONG Release() override { return ReleaseExternal(); }

    const std::string& GetSource() const { return m_source; }

private:
    std::string m_source;
};
