// PFxDesc.h - an effect as our .fx parser reads it: parameters, techniques, passes and the
// state assignments of each pass, in file order.
#pragma once
#include "platform/d3d/PD3D9Types.h"

#include <string>
#include <vector>

enum class EPFxParameterType { Texture, Float, Float2, Float3, Float4, Float4x4 };

struct SPFxParameter {
    std::string       name;
    EPFxParameterType type = EPFxParameterType::Float;
    float             value[16] = {};            // the initial value, then what Set... gave
    int               line = 0;
};

enum class EPFxStateKind { Render, Stage, Sampler, Texture, Material, PixelShader };

// Which member of the device material a Material assignment sets.
enum class EPFxMaterialPart { Diffuse, Ambient, Specular, Emissive, Power };

struct SPFxAssignment {
    EPFxStateKind kind = EPFxStateKind::Render;
    DWORD         index = 0;                     // stage or sampler
    DWORD         state = 0;                     // D3DRS_, D3DTSS_, D3DSAMP_ value, or EPFxMaterialPart
    DWORD         value = 0;                     // render, stage and sampler states
    float         values[4] = {};                // material colours and power
    int           parameter = -1;                // Texture: the parameter's index
    int           line = 0;
};

struct SPFxPass {
    std::string                 name;
    std::vector<SPFxAssignment> assignments;
    std::string                 glsl;            // empty: the fixed-function stages
    int                         glslLine = 0;    // line of the source's first line in the file
};

struct SPFxTechnique {
    std::string           name;
    std::vector<SPFxPass> passes;
};

struct SPFxDesc {
    std::vector<SPFxParameter> parameters;
    std::vector<SPFxTechnique> techniques;
};
