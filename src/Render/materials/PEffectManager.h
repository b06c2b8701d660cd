// PEffectManager.h - the cache of effects by file name.
//
// Every request for the same name (compared byte for byte) answers the same CPEffect while it
// lives. The cache holds no references: the materials own the effects, and an effect leaves
// the cache in its destructor. Made and deleted by the material manager.
#pragma once
#include "Render/materials/PEffect.h"
#include "Render/objects/PNameCache.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <string>

class CPEffectManager : public CPSingleton<CPEffectManager> {
public:
    virtual ~CPEffectManager() = default;        // leaves the effects alone

    // The effect cached under name, compiled on first use. A file that cannot be read draws
    // with "_default.fx"; one that cannot be compiled is replaced by "error.fx" (named so),
    // stored under the name asked for. Never empty; when "error.fx" fails too the effect has
    // no compiled effect.
    CPPtr<CPEffect> GetEffect(const std::string& name);

    // Erases the entry that holds this very effect (its own name, or the name a fallback was
    // stored under); called by the effect's destructor.
    void RemoveEffect(const CPEffect* effect) { m_effects.Remove(effect); }

    size_t GetCachedCount() const { return m_effects.GetCount(); }

private:
    CPNameCache<CPEffect> m_effects;
};
