// PAnimationRequest.h - what to play on an animated node: the argument of
// CPGameObject::SetAnimation.
#pragma once
#include "core/PPtr.h"
#include "script/PLuaScript.h"

#include <string>

struct SPAnimationRequest {
    std::string        name;                 // the animation's name in the animated drawable
    float              speed = 1.0f;         // playback speed factor (0 freezes the first frame)
    int                cycleLimit = 0;       // stops after this many wraps; 0 or less: never
    CPPtr<CPLuaScript> receiver;             // gets "animation_report" and "animation_stopped"; may be empty
    int                reportFrame1 = -1;    // frame index of the first report; -1: none
    int                reportFrame2 = -1;    // frame index of the second report; -1: none
    float              startOffset = 0.0f;   // seconds added to the start time
};
