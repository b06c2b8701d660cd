/*
 * Looks effects up by file name, compiling missing ones with "error.fx" as the fallback.
 */
#include "Render/materials/PEffectManager.h"

namespace {
const char* const kErrorEffect = "error.fx";
}

CPPtr<CPEffect> CPEffectManager::GetEffect(const std::string& name)
{
    return m_effects.FindOrLoad(name, kErrorEffect);
}
