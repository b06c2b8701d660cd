// PAVIPlayer.h - the video player task: a video of "Data\Video" played into the texture "video".
//
// Play prepares a video and binds the player's texture to the texture manager's entry "video"
// (every material naming that texture shows the picture); it does not start it. Start (through
// CPKernel::AddTask) rewinds and runs it; each Execute then advances the video by the time that
// has passed and copies the frame due into the top-left corner of the texture (the texture is a
// power of two strictly larger each way, so a 640 x 480 video gets 1024 x 512). At the end of the
// stream the scripts of the category "interface" get "video_end" once; the last frame stays and
// the task keeps running, doing nothing, until Stop. Stop before the end sends nothing.
//
// Videos are loose files decoded by the platform's video stream (IPVideoStream.h), which plays
// their sound track at the "soundVolume" setting and keeps the picture in step with it. Without
// a track heard, the time a video advances by is measured with the platform clock, at most
// kMaxStep a frame, so a video pauses while the game does (a minimised window, a long load)
// instead of skipping ahead.
//
// One player, made and released by the texture manager; GetInstance reaches it for the script
// functions PlayVideo and StopVideo (PVideoScriptFunctions.h).
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"
#include "platform/d3d/PD3D9.h"

#include <memory>
#include <string>

class IPCommandSink;
class IPVideoStream;

class CPAVIPlayer : public IPTask, public CPSingleton<CPAVIPlayer> {
public:
    static constexpr const char* kFolder = "Data\\Video";
    static constexpr const char* kSource = "Render\\PAVIPlayer"; // of the error reports
    static constexpr size_t kMaxPath = 260;      // characters of a path, its terminating zero included
    static constexpr double kMaxStep = 0.1;      // seconds a video advances in one frame, at most

    CPAVIPlayer();                               // idle: no stream, no texture
    ~CPAVIPlayer() override;                     // releases the stream and the texture

    // Releases the old stream and opens "Data\Video\<fileName>" on the renderer's device; the
    // stream stays stopped. Makes (or reuses, when the size and the "screenBPP" setting still
    // fit) the texture, binds it to "video" at once and clears it to black. S_OK, or the
    // failure (logged): E_FAIL without a device or for a path of kMaxPath characters or more,
    // the stream's code when the file cannot be played, the device's when no texture can be
    // made (the entry "video" then shows nothing).
    HRESULT Play(const std::string& fileName);
    // With a prepared video that is not playing: rewinds it and runs it. Then the task rule:
    // false when the task runs already (the video starts all the same), else true.
    bool Start() override;
    void Execute() override;                     // the frame due, or the end (see above)
    void Stop() override;                        // stops the video; the kernel drops the task
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPAVIPlayer"; }

    // The smallest power of two strictly greater than n; 2 for n below 2.
    static int NextPowerOfTwo(int n);

    // Where "video_end" goes: the script manager unless a test set a sink (null: the manager).
    void SetCommandSink(IPCommandSink* sink) { m_sink = sink; }

    bool IsPlaying() const { return m_playing; }
    bool HasStream() const { return m_stream != nullptr; }
    IDirect3DTexture9* GetTexture() const { return m_texture; } // without a reference
    int  GetTextureWidth() const { return m_textureWidth; }
    int  GetTextureHeight() const { return m_textureHeight; }
    int  GetTextureBPP() const { return m_textureBPP; } // -1 before the first texture
    const RECT& GetFrameRect() const { return m_frame; } // 0, 0, video width, video height
    int  GetFramesShown() const { return m_framesShown; } // frames copied since Play

private:
    HRESULT PrepareTexture(int width, int height);
    void    ReleaseTexture();
    void    ClearTexture();
    void    ShowFrame();
    void    EndVideo(HRESULT hr);

    std::unique_ptr<IPVideoStream> m_stream;     // null when no video is prepared
    IDirect3DDevice9*  m_device = nullptr;       // taken at each Play; not counted
    IDirect3DTexture9* m_texture = nullptr;      // one reference, kept until destruction
    D3DFORMAT          m_format = D3DFMT_UNKNOWN;
    RECT               m_frame = {0, 0, 0, 0};
    int                m_textureWidth = 0;
    int                m_textureHeight = 0;
    int                m_textureBPP = -1;
    bool               m_playing = false;
    double             m_lastClock = 0.0;        // the clock at the last Start or Execute
    int                m_framesShown = 0;
    IPCommandSink*     m_sink = nullptr;
};
