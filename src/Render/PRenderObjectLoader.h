// PRenderObjectLoader.h - turns render-object descriptions into node trees.
//
// (The start-up shape only: created and deleted by the shell; the inside comes with its own
// part of the engine.)
#pragma once
#include "core/PSingleton.h"

class CPRenderObjectLoader : public CPSingleton<CPRenderObjectLoader> {
public:
    virtual ~CPRenderObjectLoader() = default;
};
