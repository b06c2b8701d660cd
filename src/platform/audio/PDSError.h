// PDSError.h - the sound and music layers' result codes in the platform's table of error names, so its
// failures are reported like every other layer's (LogDXError).
#pragma once

// Adds the DSERR_* names and descriptions; calling it again changes nothing.
void RegisterSoundErrorStrings();
