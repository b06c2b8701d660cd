// PFontManager.h - the bitmap fonts of the interface by name.
//
// (The start-up shape only: created and deleted by the shell; the inside comes with its own
// part of the engine.)
#pragma once
#include "core/PSingleton.h"

class CPFontManager : public CPSingleton<CPFontManager> {
public:
    virtual ~CPFontManager() = default;

    void Load() {}                               // reads the font list and every font
};
