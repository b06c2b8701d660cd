#include "Render/materials/PEffectManager.h"

namespace {
const char* const kErrorEffect = "error.fx";
}

CPPtr<CPEffect> CPEffectManager::GetEffect(const std::string& name)
{
    if (CPEffect* cached = m_effects.Find(name))
        return CPPtr<CPEffect>(cached);
    CPPtr<CPEffect> effect(new CPEffect);
    if (!effect->Load(name)) {
        effect = new CPEffect;
        effect->Load(kErrorEffect);
    }
    m_effects.Set(name, effect.Get());
    return effect;
}
