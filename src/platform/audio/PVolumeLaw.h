// PVolumeLaw.h - the one volume law of sounds, music and video.
//
// A volume setting v from 0 (quietest) to 1 (full) becomes -7000 x (1 - v)^4 hundredths of a
// decibel, truncated toward zero: 1 gives 0, 0.75 gives -27, 0.5 gives -437, 0.25 gives -2214,
// 0 gives -7000 (quiet, not silent). v is held to 0..1 first, so a setting above 1 plays at
// full volume rather than quieter again, and one below 0 never leaves the platform's range.
#pragma once
#include <cstdint>

// The level in hundredths of a decibel for the volume setting v; NaN reads as 0.
int32_t VolumeToMillibels(float v);

// The linear amplitude factor of a level in hundredths of a decibel: 10^(mB / 2000); 0 gives 1.
float MillibelsToGain(int32_t millibels);
