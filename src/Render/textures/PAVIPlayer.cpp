#include "Render/textures/PAVIPlayer.h"

#include "Render/IPDeviceResource.h"
#include "Render/textures/PTextureManager.h"
#include "base/PLog.h"
#include "core/PConfig.h"
#include "platform/IPPlatform.h"
#include "platform/PDXError.h"
#include "platform/audio/PVolumeLaw.h"
#include "platform/video/IPVideoStream.h"
#include "script/PScriptManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLineOpen = 211;                   // the lines of the DirectX error reports
constexpr int kLineTexture = 263;
constexpr int kLineLock = 322;
constexpr int kLineStream = 340;

const char* const kEndCommand = "video_end";
const char* const kEndCategory = "interface";

} // namespace

CPAVIPlayer::CPAVIPlayer() = default;

CPAVIPlayer::~CPAVIPlayer()
{
    m_stream.reset();
    ReleaseTexture();
}

int CPAVIPlayer::NextPowerOfTwo(int n)
{
    int power = 2;
    while (power <= n)
        power *= 2;
    return power;
}

HRESULT CPAVIPlayer::Play(const std::string& fileName)
{
    m_device = IPDeviceResource::GetDevice();
    m_stream.reset();                            // the old video goes first, whatever follows
    m_playing = false;
    m_framesShown = 0;
    if (!m_device) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: no device to play [%s] on", fileName.c_str());
        return E_FAIL;
    }
    // The platform's conversion buffer holds kMaxPath characters; a longer path is refused
    // rather than cut.
    const std::string path = std::string(kFolder) + "\\" + fileName;
    if (path.size() + 1 > kMaxPath) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: the path of [%s] is longer than %d characters", fileName.c_str(),
                        int(kMaxPath) - 1);
        return E_FAIL;
    }
    std::unique_ptr<IPVideoStream> stream = CreateVideoStream();
    HRESULT hr = stream->Open(path);
    if (FAILED(hr))
        return LogDXError(kSource, kLineOpen, hr);
    hr = PrepareTexture(stream->GetWidth(), stream->GetHeight());
    if (FAILED(hr))
        return hr;
    m_frame = {0, 0, LONG(stream->GetWidth()), LONG(stream->GetHeight())};
    stream->SetVolume(VolumeToMillibels(g_soundVolume));
    stream->Stop();
    m_stream = std::move(stream);
    return S_OK;
}

// The entry "video" follows the texture at once: it shows the new texture as soon as it is made
// and nothing once it is gone, never a texture the player has let go of.
HRESULT CPAVIPlayer::PrepareTexture(int width, int height)
{
    const int textureWidth = NextPowerOfTwo(width);
    const int textureHeight = NextPowerOfTwo(height);
    const bool fits = m_texture && m_textureBPP == g_screenBPP && m_textureWidth == textureWidth &&
                      m_textureHeight == textureHeight;
    if (!fits) {
        ReleaseTexture();
        const D3DFORMAT format = g_screenBPP == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        const HRESULT hr = m_device->CreateTexture(UINT(textureWidth), UINT(textureHeight), 1, 0, format,
                                                   D3DPOOL_MANAGED, &m_texture, nullptr);
        if (FAILED(hr)) {
            m_texture = nullptr;
            return LogDXError(kSource, kLineTexture, hr);
        }
        m_format = format;
        m_textureWidth = textureWidth;
        m_textureHeight = textureHeight;
        m_textureBPP = g_screenBPP;
    }
    ClearTexture();                              // no picture of the last video stays
    if (CPTextureManager* manager = CPTextureManager::GetInstance())
        manager->SetVideoTexture(m_texture);
    return S_OK;
}

void CPAVIPlayer::ReleaseTexture()
{
    if (!m_texture)
        return;
    CPTextureManager* manager = CPTextureManager::GetInstance();
    if (manager && manager->GetVideoTexture() && manager->GetVideoTexture()->GetD3DTexture() == m_texture)
        manager->SetVideoTexture(nullptr);
    m_texture->Release();
    m_texture = nullptr;
    m_textureWidth = m_textureHeight = 0;
    m_textureBPP = -1;
}

void CPAVIPlayer::ClearTexture()
{
    D3DLOCKED_RECT locked{};
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
        return;                                  // the old picture stays until the first frame
    std::memset(locked.pBits, 0, size_t(locked.Pitch) * size_t(m_textureHeight));
    m_texture->UnlockRect(0);
}

bool CPAVIPlayer::Start()
{
    if (m_stream && !m_playing) {
        m_stream->Rewind();
        m_stream->Run();
        m_playing = true;
        m_lastClock = GetClockSeconds();
    }
    return IPTask::Start();
}

void CPAVIPlayer::Execute()
{
    if (!m_stream || !m_playing)
        return;
    const double now = GetClockSeconds();
    const double step = std::clamp(now - m_lastClock, 0.0, kMaxStep);
    m_lastClock = now;
    const HRESULT hr = m_stream->Update(step);
    if (hr == S_OK)
        ShowFrame();
    else if (hr != S_FALSE)
        EndVideo(hr);
}

// Only the frame's rectangle is locked and written.
void CPAVIPlayer::ShowFrame()
{
    if (!m_texture)
        return;
    D3DLOCKED_RECT locked{};
    const HRESULT hr = m_texture->LockRect(0, &locked, &m_frame, 0);
    if (FAILED(hr)) {
        LogDXError(kSource, kLineLock, hr);      // this frame is not shown; the video goes on
        return;
    }
    const bool copied = SUCCEEDED(m_stream->CopyFrame(locked.pBits, locked.Pitch, m_format));
    m_texture->UnlockRect(0);
    if (copied)
        ++m_framesShown;
}

// The end of the stream, or a stream that can go no further, which ends the video all the same.
void CPAVIPlayer::EndVideo(HRESULT hr)
{
    if (FAILED(hr))
        LogDXError(kSource, kLineStream, hr);
    IPCommandSink* sink = m_sink ? m_sink : GetScriptManager();
    if (sink)
        sink->SendCommandToCategory(kEndCategory, kEndCommand, "");
    m_stream->Stop();
    m_playing = false;
}

void CPAVIPlayer::Stop()
{
    if (m_stream)
        m_stream->Stop();
    m_playing = false;
    IPTask::Stop();
}
