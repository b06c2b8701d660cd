// PAnimationLibrary.h - the cache of vertex animations by name.
//
// (The start-up shape only: created and deleted by the shell; the inside comes with its own
// part of the engine.)
#pragma once
#include "core/PSingleton.h"

class CPAnimationLibrary : public CPSingleton<CPAnimationLibrary> {
public:
    virtual ~CPAnimationLibrary() = default;
};
