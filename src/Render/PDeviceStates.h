// PDeviceStates.h - device states written as lists, so a sequence of state changes reads as
// the table it is and runs in exactly the order written.
//
//   ApplySteps(device, {RS(D3DRS_LIGHTING, FALSE), TS(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
//                       SS(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), FVF(kScreenFvf)});
#pragma once
#include "platform/d3d/PD3D9.h"

#include <initializer_list>

// One device state to set: a render state, a state of texture stage `index`, a state of
// sampler `index`, or the vertex format (value).
struct SPStateStep {
    enum EPKind { Render, Stage, Sampler, Fvf } kind;
    DWORD index;
    DWORD state;
    DWORD value;
};

inline void ApplySteps(IDirect3DDevice9* device, std::initializer_list<SPStateStep> steps)
{
    for (const SPStateStep& s : steps) {
        switch (s.kind) {
        case SPStateStep::Render:  device->SetRenderState(D3DRENDERSTATETYPE(s.state), s.value); break;
        case SPStateStep::Stage:   device->SetTextureStageState(s.index, D3DTEXTURESTAGESTATETYPE(s.state), s.value); break;
        case SPStateStep::Sampler: device->SetSamplerState(s.index, D3DSAMPLERSTATETYPE(s.state), s.value); break;
        case SPStateStep::Fvf:     device->SetFVF(s.value); break;
        }
    }
}

constexpr SPStateStep RS(D3DRENDERSTATETYPE state, DWORD value) { return {SPStateStep::Render, 0, DWORD(state), value}; }
constexpr SPStateStep TS(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    return {SPStateStep::Stage, stage, DWORD(state), value};
}
constexpr SPStateStep SS(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value)
{
    return {SPStateStep::Sampler, sampler, DWORD(state), value};
}
constexpr SPStateStep FVF(DWORD fvf) { return {SPStateStep::Fvf, 0, 0, fvf}; }
