// PMaterialManager.h - shares materials and files them in the render queue.
//
// (The start-up shape only: created and deleted by the shell; the inside comes with its own
// part of the engine.)
#pragma once
#include "core/PSingleton.h"

class CPMaterialManager : public CPSingleton<CPMaterialManager> {
public:
    virtual ~CPMaterialManager() = default;

    void ClearItemLists() {}                     // empties every material's per-frame items
};
