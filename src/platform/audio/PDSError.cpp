/*
 * Lists the DirectSound and music-stream result codes with their names and descriptions. A single
 * call adds them to the shared error-name table, so sound failures are reported by name.
 */
#include "platform/audio/PDSError.h"

#include "platform/PDXError.h"
#include "platform/audio/IPMusicStream.h"
#include "platform/audio/PDSound8.h"

#include <iterator>

namespace {

// The sound layer's own codes; those it shares with the common E_* and S_* codes keep their
// common names.
const SPDXErrorString kSoundErrors[] = {
    {DS_OK, "DS_OK", "The method succeeded."},
    {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL", "The buffer control (volume, pan, and so on) requested by the caller is not available."},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "This function is not valid for the current state of this object."},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "A cooperative level of DSSCL_PRIORITY or higher is required."},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT", "The specified wave format is not supported."},
    {DSERR_NODRIVER, "DSERR_NODRIVER", "No sound driver is available for use."},
    {DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "The buffer memory has been lost and must be restored."},
    {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED", "The object has not been initialized."},
    {DSERR_NOINTERFACE, "DSERR_NOINTERFACE", "The requested COM interface is not available."},
    {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION", "The object does not support aggregation."},
    {VFW_E_NOT_FOUND, "VFW_E_NOT_FOUND", "An object or name was not found."},
    {VFW_E_UNSUPPORTED_STREAM, "VFW_E_UNSUPPORTED_STREAM", "Cannot play back the file. The format is not supported."},
    {VFW_E_NOT_CONNECTED, "VFW_E_NOT_CONNECTED", "The operation cannot be performed because the pins are not connected."},
};

} // namespace

// CreateMusicStream calls this each time it makes a stream.
void RegisterSoundErrorStrings()
{
    // std::size gives the table's entry count, thirteen, so adding a row needs no other change.
    DXRegisterErrorStrings(kSoundErrors, std::size(kSoundErrors));
}
