/*
 * A managed-pool resource holding GLSL source; when it is destroyed, the device frees its back-end
 * shader.
 */
#include "platform/d3d/PPixelShader9.h"

#include "platform/d3d/PDevice9.h"

CPPixelShader9::CPPixelShader9(CPDevice9& device, std::string source)
    : CPResource9(device, D3DPOOL_MANAGED), m_source(std::move(source))
{
}

CPPixelShader9::~CPPixelShader9()
{
    GetDevice().FreeBackendShader(*this);
}
