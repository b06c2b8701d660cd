// PMaterialManager.h - shares materials by layer, effect file and texture files, and owns the
// effect and texture caches below them.
//
// The list of materials holds plain pointers in creation order and no references: whoever
// asked for a material owns it, and a material leaves the list in its destructor.
#pragma once
#include "Render/materials/PMaterial.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CPMaterialManager : public CPSingleton<CPMaterialManager> {
public:
    CPMaterialManager();                         // makes the texture manager, then the effect manager
    virtual ~CPMaterialManager();                // deletes them in the same order; materials stay

    // The material of that layer, effect file (compared byte for byte) and texture files in
    // that order (may be empty). Two requests share a material exactly when the layers are
    // equal and they resolve to the same effect and texture block. Never empty.
    CPPtr<CPMaterial> GetMaterial(int32_t layer, const std::string& effectName,
                                  std::vector<std::string> textureNames);

    // Layers a data file gives as an offset from a base lie within this far of it.
    static constexpr int32_t kMaxLayerOffset = 10000;
    // base + offset, where offset comes from a data file (what names the file and the line's
    // entry for the log); an offset beyond kMaxLayerOffset either way gives base (logged).
    static int32_t OffsetLayer(int32_t base, int32_t offset, const std::string& what);

    // Empties the item list of every material; the kernel calls it when its main loop ends.
    void ClearItemLists();

    // Erases this material from the list; called by its destructor.
    void RemoveMaterial(const CPMaterial* material);

    size_t GetMaterialCount() const { return m_materials.size(); }

private:
    std::list<CPMaterial*> m_materials;          // in creation order
};
