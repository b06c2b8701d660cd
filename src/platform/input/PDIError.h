// PDIError.h - the input layer's result codes in the platform's table of error names, so its
// failures are reported like every other layer's (LogDXError).
#pragma once

// Adds the DIERR_* names and descriptions; calling it again changes nothing.
void RegisterInputErrorStrings();
