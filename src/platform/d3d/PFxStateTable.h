// PFxStateTable.h - the state names an effect pass may assign, and the value names of each.
//
// Names are Direct3D's without their prefixes (ZEnable, SrcBlend, ColorOp[n], AddressU[n] ...),
// values likewise (True, SrcAlpha, Modulate, Clamp ...); both are compared without regard to
// case. docs/effects.md lists them.
#pragma once
#include "platform/d3d/PFxDesc.h"

#include <string>

enum class EPFxDomain {
    Number, Bool, Compare, Blend, BlendOp, Cull, Fill, MaterialSource, TextureOp, TextureArg, Address, Filter,
    Colour,                                       // four floats in braces (material colours)
    TextureRef,                                   // <parameter>
    Glsl                                          // glsl { source }
};

struct SPFxStateInfo {
    const char*   name;
    EPFxStateKind kind;
    DWORD         state;                         // D3DRS_, D3DTSS_, D3DSAMP_ or EPFxMaterialPart
    EPFxDomain    domain;
};

class CPFxStateTable {
public:
    // The state of that name; null when there is none.
    static const SPFxStateInfo* Find(const std::string& name);
    // The value of a symbol in a domain; false when the domain has no such name.
    static bool FindSymbol(EPFxDomain domain, const std::string& symbol, DWORD& value);
};
