#include "platform/video/PFFmpegVideoStream.h"

#include "base/PLog.h"
#include "platform/PFFmpegInput.h"
#include "platform/PPathResolver.h"
#include "platform/audio/PALDevice.h"
#include "platform/audio/PALStreamSource.h"
#include "platform/audio/PVolumeLaw.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libswscale/swscale.h>
}

namespace {

// The containers and codecs a video may use: none that refers to other files.
constexpr const char* kFormats = "avi,mov,matroska,ogg";
constexpr const char* kPictureCodecs = "mpeg4,mjpeg,h264,vp8,vp9,theora";
constexpr const char* kSoundCodecs =
    "pcm_u8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_f32le,adpcm_ima_wav,adpcm_ms,mp3,mp3float,vorbis,opus,aac,flac";

constexpr int    kMaxErrors = 100;               // decoding errors in a row that end a stream
constexpr double kMaxGap = 2.0;                  // seconds a damaged timestamp may jump ahead
constexpr double kEarly = 1e-4;                  // a frame this close to due counts as due

// Every picture the stream may show can be decoded.
static_assert(int64_t(CPFFmpegVideoStream::kMaxSide + 1) * (CPFFmpegVideoStream::kMaxSide + 1) <= kMaxPicturePixels);

AVPixelFormat PixelFormatOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8: case D3DFMT_A8R8G8B8: return AV_PIX_FMT_BGRA;   // B, G, R, A in memory
    case D3DFMT_R5G6B5:                         return AV_PIX_FMT_RGB565LE;
    case D3DFMT_X1R5G5B5:                       return AV_PIX_FMT_RGB555LE;
    default:                                    return AV_PIX_FMT_NONE;
    }
}

} // namespace

CPFFmpegVideoStream::CPFFmpegVideoStream(bool withSound) : m_withSound(withSound) {}

CPFFmpegVideoStream::~CPFFmpegVideoStream()
{
    Close();
    m_source.reset();
    if (m_outputHeld)
        CPALDevice::Release();
}

void CPFFmpegVideoStream::Close()
{
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    DropPictures();
    av_frame_free(&m_current);
    av_frame_free(&m_pending);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    m_sound.Close();
    m_soundIndex = -1;
    avformat_close_input(&m_format);
    m_streamIndex = -1;
    m_width = m_height = 0;
    m_hasCurrent = false;
    m_damageLogged = false;
    m_soundLogged = false;
    ResetPosition();
}

void CPFFmpegVideoStream::DropPictures()
{
    for (AVPacket*& packet : m_pictures)
        av_packet_free(&packet);
    m_pictures.clear();
}

void CPFFmpegVideoStream::ResetPosition()
{
    m_clock = 0.0;
    m_pendingValid = false;
    m_inputDone = m_flushed = m_decodeDone = false;
    m_originKnown = false;
    m_lastTime = -1.0;
    m_errors = 0;
    m_touched = false;
    DropPictures();
    m_pcm.clear();
    m_soundDone = false;
    m_soundErrors = 0;
    if (m_source)
        m_source->Reset();
}

HRESULT CPFFmpegVideoStream::Open(const std::string& path)
{
    Close();
    m_running = false;
    m_path = path;
    std::string resolved;
    if (!ResolveExistingPath(path, resolved)) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Video, "VIDEO: [%s] not found", path.c_str());
        return VFW_E_NOT_FOUND;
    }
    const std::string codecs = std::string(kPictureCodecs) + "," + kSoundCodecs;
    if (OpenLocalMediaInput(resolved, kFormats, codecs.c_str(), &m_format) < 0) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Video, "VIDEO: [%s] is not a video that can be played", path.c_str());
        return VFW_E_UNSUPPORTED_STREAM;
    }
    if (!OpenDecoder()) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Video, "VIDEO: [%s] holds no picture that can be played", path.c_str());
        Close();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    OpenSound();
    return S_OK;
}

// The first picture stream that is not a cover (a still picture the container carries for the
// file) and the first sound stream are the video's; no other stream is read, so opening the
// file decodes pictures of one stream (and of its covers, which FFmpeg reads at once).
void CPFFmpegVideoStream::ChooseStreams()
{
    m_streamIndex = m_soundIndex = -1;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream& stream = *m_format->streams[i];
        const bool cover = stream.disposition & AV_DISPOSITION_ATTACHED_PIC;
        if (m_streamIndex < 0 && stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !cover)
            m_streamIndex = int(i);
        else if (m_soundIndex < 0 && stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_soundIndex = int(i);
        else
            stream.discard = AVDISCARD_ALL;
    }
}

bool CPFFmpegVideoStream::OpenDecoder()
{
    ChooseStreams();
    if (m_streamIndex < 0 || ReadStreamInfo(m_format) < 0)
        return false;
    const AVStream* stream = m_format->streams[m_streamIndex];
    const int width = stream->codecpar->width, height = stream->codecpar->height;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Video, "VIDEO: [%s] picture of %d x %d pixels, at most %d each way", m_path.c_str(), width,
                        height, kMaxSide);
        return false;
    }
    m_codec = OpenStreamDecoder(*stream, avcodec_find_decoder(stream->codecpar->codec_id), kPictureCodecs);
    if (!m_codec)
        return false;
    m_width = width;
    m_height = height;
    m_timeBase = av_q2d(stream->time_base);
    const AVRational rate = av_guess_frame_rate(m_format, const_cast<AVStream*>(stream), nullptr);
    m_frameDuration = rate.num > 0 && rate.den > 0 ? double(rate.den) / rate.num : 0.04;
    m_frameDuration = std::clamp(m_frameDuration, 0.001, 1.0);
    m_packet = av_packet_alloc();
    m_current = av_frame_alloc();
    m_pending = av_frame_alloc();
    return m_packet && m_current && m_pending;
}

// The file's first sound stream, when there is one. The output is taken at the first track and
// kept while the stream lives; without one the track is decoded all the same, and dropped.
void CPFFmpegVideoStream::OpenSound()
{
    if (m_soundIndex < 0)
        return;                                  // a silent video
    if (!m_sound.Open(*m_format->streams[m_soundIndex], kSoundCodecs)) {
        DropSound("cannot be decoded");
        return;
    }
    if (!m_withSound)
        return;
    if (!m_outputHeld)
        m_outputHeld = CPALDevice::Acquire();    // logs when there is no device
    if (m_outputHeld && !m_source) {
        m_source = std::make_unique<CPALStreamSource>();
        if (!m_source->IsValid())
            m_source.reset();
    }
    if (m_source)
        m_source->SetGain(MillibelsToGain(m_volume));
}

void CPFFmpegVideoStream::DropSound(const char* why)
{
    if (!m_soundLogged)
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Video, "VIDEO: [%s] sound track %s; the picture plays without it", m_path.c_str(), why);
    m_soundLogged = true;
    m_sound.Close();
    m_soundIndex = -1;
    m_pcm.clear();
    if (m_source)
        m_source->Reset();
}

bool CPFFmpegVideoStream::IsSoundHeard() const { return m_source && m_sound.IsOpen(); }

HRESULT CPFFmpegVideoStream::Run()
{
    if (!m_codec)
        return VFW_E_NOT_CONNECTED;
    m_running = true;
    FeedSound(kPacketsPerUpdate);                // the sound starts with the run
    return S_OK;
}

HRESULT CPFFmpegVideoStream::Stop()
{
    m_running = false;
    if (m_source)
        m_source->Pause();
    return S_OK;
}

// A stream that has read nothing since position 0 is there already; otherwise it seeks back,
// and opens the file again when the container cannot seek.
HRESULT CPFFmpegVideoStream::Rewind()
{
    if (!m_codec)
        return VFW_E_NOT_CONNECTED;
    if (!m_touched) {
        ResetPosition();
        return S_OK;
    }
    if (av_seek_frame(m_format, m_streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0) {
        const bool running = m_running;
        const std::string path = m_path;
        const HRESULT hr = Open(path);
        m_running = running && SUCCEEDED(hr);
        return hr;
    }
    avcodec_flush_buffers(m_codec);
    m_sound.Flush();
    ResetPosition();
    return S_OK;
}

HRESULT CPFFmpegVideoStream::SetVolume(int32_t millibels)
{
    if (millibels < -10000 || millibels > 0)
        return E_INVALIDARG;
    m_volume = millibels;
    if (m_source)
        m_source->SetGain(MillibelsToGain(millibels));
    return S_OK;
}

void CPFFmpegVideoStream::NoteDamage()
{
    if (m_damageLogged)
        return;
    m_damageLogged = true;
    GetLog().Printf(EPLogLevel::Warning, EPLogTag::Video, "VIDEO: [%s] damaged data skipped", m_path.c_str());
}

// Seconds from the first frame. A frame without a timestamp follows the previous one; a damaged
// timestamp never jumps more than kMaxGap ahead, so the video cannot stand still for ever.
double CPFFmpegVideoStream::FrameTime(const AVFrame& frame)
{
    const int64_t pts = frame.best_effort_timestamp;
    double time = m_lastTime < 0.0 ? 0.0 : m_lastTime + m_frameDuration;
    if (pts != AV_NOPTS_VALUE) {
        if (!m_originKnown) {
            m_origin = pts;
            m_originKnown = true;
        }
        time = (double(pts) - double(m_origin)) * m_timeBase;
    }
    if (m_lastTime >= 0.0)
        time = std::min(time, m_lastTime + kMaxGap);
    return std::max(time, 0.0);
}

// A picture's packet waits in the queue; a sound's is decoded at once.
bool CPFFmpegVideoStream::ReadPacket()
{
    m_touched = true;
    if (av_read_frame(m_format, m_packet) < 0) {
        m_inputDone = true;
        if (m_sound.IsOpen())
            DecodeSound(nullptr);
        return false;
    }
    if (m_packet->stream_index == m_streamIndex) {
        AVPacket* picture = av_packet_alloc();
        if (picture) {
            av_packet_move_ref(picture, m_packet);
            m_pictures.push_back(picture);
        }
    } else if (m_packet->stream_index == m_soundIndex && m_sound.IsOpen()) {
        DecodeSound(m_packet);
    }
    av_packet_unref(m_packet);
    return true;
}

void CPFFmpegVideoStream::DecodeSound(const AVPacket* packet)
{
    const int sent = m_sound.Send(packet);
    bool damaged = sent < 0 && sent != AVERROR_EOF;
    for (;;) {
        const int received = m_sound.Receive(m_pcm);
        if (received == AVERROR_EOF)
            m_soundDone = true;
        if (received != 0) {
            damaged |= received != AVERROR(EAGAIN) && received != AVERROR_EOF;
            break;
        }
    }
    m_soundErrors = damaged ? m_soundErrors + 1 : 0;
    if (m_soundErrors > kMaxErrors)
        DropSound("is damaged");
    else if (!IsSoundHeard())
        m_pcm.clear();                           // nobody hears it
    else if (m_pcm.size() > size_t(kMaxSoundSeconds) * size_t(m_sound.GetRate()) * size_t(m_sound.GetChannels()))
        DropSound("lies too far from the pictures");
}

bool CPFFmpegVideoStream::DecodeNext(int& budget)
{
    while (!m_decodeDone && budget > 0) {
        --budget;
        const int received = avcodec_receive_frame(m_codec, m_pending);
        if (received == 0) {
            m_errors = 0;
            if (m_pending->width < 1 || m_pending->height < 1)
                continue;                        // nothing that could be shown
            m_pendingTime = FrameTime(*m_pending);
            m_lastTime = m_pendingTime;
            m_pendingValid = true;
            return true;
        }
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && m_flushed)) {
            m_decodeDone = true;
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            NoteDamage();
            if (++m_errors > kMaxErrors)
                m_decodeDone = true;
            continue;
        }
        if (m_pictures.empty()) {
            if (!m_inputDone)
                ReadPacket();
            else if (!m_flushed) {
                avcodec_send_packet(m_codec, nullptr);   // drain what the decoder still holds
                m_flushed = true;
            }
            continue;
        }
        AVPacket* picture = m_pictures.front();
        m_pictures.pop_front();
        const int sent = avcodec_send_packet(m_codec, picture);
        av_packet_free(&picture);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            NoteDamage();
            if (++m_errors > kMaxErrors)
                m_decodeDone = true;
        }
    }
    return false;
}

// Keeps the source's queue full, reading ahead of the pictures as far as the sound needs, and
// starts it again when a long frame let it run dry.
void CPFFmpegVideoStream::FeedSound(int budget)
{
    if (!IsSoundHeard())
        return;
    m_source->Recycle();
    const size_t piece = size_t(kPieceFrames) * size_t(m_sound.GetChannels());
    while (IsSoundHeard() && m_source->GetFreePieces() > 0) {
        while (m_pcm.size() < piece && !m_soundDone && !m_inputDone && budget-- > 0) {
            if (m_pictures.size() >= kMaxQueuedPictures) {
                DropSound("lies too far from the pictures");
                return;
            }
            ReadPacket();
        }
        if (!IsSoundHeard() || m_pcm.empty() || (m_pcm.size() < piece && !m_soundDone && !m_inputDone))
            break;                               // the rest next time
        const size_t count = std::min(piece, m_pcm.size());
        const std::vector<int16_t> samples(m_pcm.begin(), m_pcm.begin() + long(count));
        m_pcm.erase(m_pcm.begin(), m_pcm.begin() + long(count));
        m_source->Queue(samples, m_sound.GetChannels(), m_sound.GetRate());
    }
    if (IsSoundHeard() && !m_source->IsPlaying())
        m_source->Play();
}

// The sound keeps the time while there is some of it left to hear.
bool CPFFmpegVideoStream::SoundKeepsTime() const
{
    return IsSoundHeard() && (m_source->IsPlaying() || !m_source->IsQueueEmpty() || !m_pcm.empty() ||
                              (!m_soundDone && !m_inputDone));
}

HRESULT CPFFmpegVideoStream::Update(double seconds)
{
    if (!m_codec)
        return VFW_E_NOT_CONNECTED;
    if (m_running) {
        FeedSound(kPacketsPerUpdate);
        if (SoundKeepsTime())
            m_clock = std::max(m_clock, double(m_source->GetHeardFrames()) / m_sound.GetRate());
        else if (seconds > 0.0)
            m_clock += seconds;
    }
    int budget = kPacketsPerUpdate;
    bool fresh = false;
    while (m_pendingValid || DecodeNext(budget)) {
        if (m_pendingTime > m_clock + kEarly)
            break;
        std::swap(m_current, m_pending);         // frames due in between are dropped here
        m_pendingValid = false;
        m_hasCurrent = fresh = true;
    }
    if (fresh)
        return S_OK;
    const double end = m_lastTime < 0.0 ? 0.0 : m_lastTime + m_frameDuration;
    if (m_decodeDone && !m_pendingValid && m_clock + kEarly >= end)
        return MS_S_ENDOFSTREAM;
    return S_FALSE;
}

HRESULT CPFFmpegVideoStream::CopyFrame(void* bits, int pitch, D3DFORMAT format)
{
    const AVPixelFormat output = PixelFormatOf(format);
    if (!m_hasCurrent || !bits || output == AV_PIX_FMT_NONE || pitch < m_width * (output == AV_PIX_FMT_BGRA ? 4 : 2))
        return E_FAIL;
    // The frame's own size may differ from the stream's after damage: it is scaled to fit.
    m_scaler = sws_getCachedContext(m_scaler, m_current->width, m_current->height, AVPixelFormat(m_current->format),
                                    m_width, m_height, output, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return E_FAIL;
    uint8_t* planes[4] = {static_cast<uint8_t*>(bits), nullptr, nullptr, nullptr};
    const int strides[4] = {pitch, 0, 0, 0};
    sws_scale(m_scaler, m_current->data, m_current->linesize, 0, m_current->height, planes, strides);
    return S_OK;
}
