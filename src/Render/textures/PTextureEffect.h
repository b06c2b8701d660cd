// PTextureEffect.h - a change a drawable makes to its vertices every frame on their way into
// the batch: a colour fade, scrolling or cell-animated texture coordinates, or texture
// coordinates taken from the normals.
//
// Effects are made by CPTextureEffectFactory from a description's "vertexeffect" entries and
// owned by one drawable each (copied drawables get clones). The drawable calls Apply whenever
// it writes its vertices; Apply advances the effect by the global frame delta at most once per
// frame of the global timer, so a drawable written twice in one frame (drawn and filed again
// as a shadow caster) moves at the same speed as one written once. Effects are not
// memory-managed objects.
#pragma once
#include "Render/SPVertex.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPTextureEffect {
public:
    virtual ~CPTextureEffect() = default;

    // Advances the effect by dt seconds (0 while the game is paused).
    virtual void Update(float dt) = 0;
    // The first call in a frame advances the effect by the frame delta. Then copies count
    // vertices from source to destination and changes each as the kind says; source and
    // destination may be the same array, but must not overlap otherwise.
    void Apply(SPVertex* destination, const SPVertex* source, int count);
    // A new effect of the same kind with a copy of the whole state (tables included).
    virtual std::unique_ptr<CPTextureEffect> Clone() const = 0;
    // Back to the starting state where the kind has one (a fade turns opaque again); the
    // others do nothing.
    virtual void Reset() {}

    // A drawable's list of effects: appends effect (owned by the list from now on); false, and
    // nothing appended, for a null effect.
    static bool Append(std::vector<std::unique_ptr<CPTextureEffect>>& list, std::unique_ptr<CPTextureEffect> effect)
    {
        if (!effect)
            return false;
        list.push_back(std::move(effect));
        return true;
    }
    // Clones of every effect of a list, in order (a copied drawable's own effects).
    static std::vector<std::unique_ptr<CPTextureEffect>> CloneAll(const std::vector<std::unique_ptr<CPTextureEffect>>& list)
    {
        std::vector<std::unique_ptr<CPTextureEffect>> clones;
        for (const std::unique_ptr<CPTextureEffect>& effect : list)
            clones.push_back(effect->Clone());
        return clones;
    }

protected:
    // One vertex, already copied to the destination.
    virtual void ChangeVertex(SPVertex& vertex) const = 0;

private:
    uint32_t m_lastFrame = 0;                    // global frame counter of the last advance
    bool     m_advanced = false;                 // m_lastFrame is valid
};
