/*
 * Builds the input layer's table of result codes with names and descriptions and hands it to the
 * platform's error-name registry. DI_BUFFEROVERFLOW has the same value as DI_NOEFFECT and has no
 * entry of its own.
 */
#include "platform/input/PDIError.h"

#include "platform/PDXError.h"
#include "platform/input/PDInput8.h"

#include <iterator>

namespace {

// The input layer's own codes; those it shares with the common E_* and S_* codes keep their
// common names.
const SPDXErrorString kInputErrors[] = {
    {DI_OK, "DI_OK", "The operation completed successfully."},
    {DI_NOEFFECT, "DI_NOEFFECT", "The operation had no effect."},
    {DIERR_GENERIC, "DIERR_GENERIC", "An undetermined error occurred inside the input system."},
    {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM", "An invalid parameter was passed to the returning function, or the object was not in a state that permitted the function to be called."},
    {DIERR_OUTOFMEMORY, "DIERR_OUTOFMEMORY", "The input system could not allocate sufficient memory to complete the call."},
    {DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED", "The function called is not supported at this time."},
    {DIERR_NOINTERFACE, "DIERR_NOINTERFACE", "The object does not support the specified interface."},
    {DIERR_NOAGGREGATION, "DIERR_NOAGGREGATION", "This object does not support aggregation."},
    {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG", "The device or device instance is not registered with the input system."},
    {DIERR_NOTBUFFERED, "DIERR_NOTBUFFERED", "The device is not buffered. Set the DIPROP_BUFFERSIZE property to enable buffering."},
    {DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO", "Another application has a higher priority level, preventing this call from succeeding."},
    {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED", "The operation cannot be performed unless the device is acquired."},
    {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED", "This object has not been initialized."},
    {DIERR_INPUTLOST, "DIERR_INPUTLOST", "Access to the input device has been lost. It must be reacquired."},
    {DIERR_ACQUIRED, "DIERR_ACQUIRED", "The operation cannot be performed while the device is acquired."},
    {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION", "The application requires a newer version of the input system."},
    {DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION", "The application was written for an unsupported prerelease version of the input system."},
};

} // namespace

// DirectInput8Create calls this on every creation, so it runs many times; the table's length comes
// from std::size, so adding an entry needs no other change.
void RegisterInputErrorStrings()
{
    DXRegisterErrorStrings(kInputErrors, std::size(kInputErrors));
}
