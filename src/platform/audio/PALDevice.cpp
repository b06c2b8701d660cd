/*
 * Holds the process's single OpenAL device and context in one static record. The first Acquire
 * opens them and the Release that drops the use count to zero closes them. A loopback device can
 * take their place through OpenLoopback; Release never closes it, so it stays until CloseLoopback,
 * and only it lets Render mix samples on request. MakeContext is the shared tail of both opening
 * paths and leaves the record without a device on failure.
 */
#include "platform/audio/PALDevice.h"

#include "base/PLog.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace {

// users counts Acquire calls not yet released; render is set only for a loopback device.
struct SPOutput {
    ALCdevice*  device = nullptr;
    ALCcontext* context = nullptr;
    int         users = 0;
    bool        loopback = false;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

SPOutput& Output()
{
    static SPOutput output;
    return output;
}

// Room for every sound the game keeps at once; the library's default is 256 sources.
constexpr ALCint kMonoSources = 1024;

// On failure it also closes the device, so callers can return false without further cleanup.
bool MakeContext(SPOutput& out, const ALCint* attributes)
{
    out.context = alcCreateContext(out.device, attributes);
    if (!out.context || !alcMakeContextCurrent(out.context)) {
        if (out.context)
            alcDestroyContext(out.context);
        out.context = nullptr;
        alcCloseDevice(out.device);
        out.device = nullptr;
        return false;
    }
    // The platform's distance law: full volume up to the minimum distance, then falling as
    // minimum / distance, and no further beyond the maximum distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Set on the listener, this gain scales every source at once.
    alListenerf(AL_GAIN, CPALDevice::kMixGain);
    return true;
}

void CloseOutput(SPOutput& out)
{
    alcMakeContextCurrent(nullptr);
    if (out.context)
        alcDestroyContext(out.context);
    if (out.device)
        alcCloseDevice(out.device);
    // Also resets users, the loopback flag and the render pointer, so the next Acquire starts from
    // an empty record.
    out = SPOutput();
}

} // namespace

bool CPALDevice::Acquire()
{
    SPOutput& out = Output();
    // An open context, normal or loopback, is reused; only the count grows.
    if (!out.context) {
        out.device = alcOpenDevice(nullptr);
        if (!out.device) {
            GetLog().Printf(EPLogLevel::Warning, EPLogTag::Audio, "AUDIO: no output device can be opened; the game runs silent");
            return false;
        }
        const ALCint attributes[] = {ALC_MONO_SOURCES, kMonoSources, 0};
        if (!MakeContext(out, attributes)) {
            GetLog().Printf(EPLogLevel::Warning, EPLogTag::Audio, "AUDIO: the output device gives no context; the game runs silent");
            return false;
        }
    }
    ++out.users;
    return true;
}

void CPALDevice::Release()
{
    SPOutput& out = Output();
    // The users check keeps an extra Release from taking the count below zero.
    if (out.users > 0 && --out.users == 0 && !out.loopback)
        CloseOutput(out);
}

bool CPALDevice::IsOpen() { return Output().context != nullptr; }

bool CPALDevice::OpenLoopback(int frequency)
{
    SPOutput& out = Output();
    // Refused while any output is open, since the record holds only one device.
    if (out.context || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render)
        return false;
    out.device = open(nullptr);
    if (!out.device)
        return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, frequency,
                                 ALC_MONO_SOURCES, kMonoSources,
                                 ALC_HRTF_SOFT, ALC_FALSE, 0};
    if (!MakeContext(out, attributes))
        return false;
    out.loopback = true;
    out.render = render;
    return true;
}

void CPALDevice::Render(float* out, int frames)
{
    SPOutput& output = Output();
    if (output.loopback && output.render && frames > 0)
        output.render(output.device, out, frames);
}

void CPALDevice::CloseLoopback()
{
    SPOutput& out = Output();
    if (out.loopback)
        CloseOutput(out);
}
