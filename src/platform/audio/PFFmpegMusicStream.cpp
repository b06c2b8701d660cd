#include "platform/audio/PFFmpegMusicStream.h"

#include "base/PLog.h"
#include "platform/PFFmpegInput.h"
#include "platform/PPathResolver.h"
#include "platform/audio/PALDevice.h"
#include "platform/audio/PDSound8.h"
#include "platform/audio/PVolumeLaw.h"

#include <AL/al.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

// The containers a track may come in: plain audio files, none that refers to other files.
constexpr const char* kFormats = "wav,ogg,flac,mp3,aiff";

} // namespace

std::unique_ptr<IPMusicStream> CPFFmpegMusicStream::Create()
{
    if (!CPALDevice::Acquire())
        return nullptr;
    std::unique_ptr<CPFFmpegMusicStream> stream(new CPFFmpegMusicStream);
    if (!stream->m_source)
        return nullptr;                          // the destructor gives the output back
    return stream;
}

CPFFmpegMusicStream::CPFFmpegMusicStream()
{
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return;
    }
    alGenBuffers(kPieces, m_buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_source);
        m_source = 0;
        return;
    }
    m_free.assign(m_buffers, m_buffers + kPieces);
    // Music is heard in the head, never placed or attenuated by distance.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
}

CPFFmpegMusicStream::~CPFFmpegMusicStream()
{
    CloseFile();
    if (m_source && CPALDevice::IsOpen()) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        alDeleteBuffers(kPieces, m_buffers);
    }
    CPALDevice::Release();
}

void CPFFmpegMusicStream::CloseFile()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    m_streamIndex = -1;
}

HRESULT CPFFmpegMusicStream::RenderFile(const std::string& gamePath)
{
    CloseFile();
    std::string path;
    if (!ResolveExistingPath(gamePath, path)) {
        GetLog().Printf(1, "MUSIC: [%s] not found", gamePath.c_str());
        return VFW_E_NOT_FOUND;
    }
    if (OpenLocalMediaInput(path, kFormats, nullptr, &m_format) < 0) {
        GetLog().Printf(1, "MUSIC: [%s] is not a track that can be played", gamePath.c_str());
        return VFW_E_UNSUPPORTED_STREAM;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0 || !OpenDecoder()) {
        GetLog().Printf(1, "MUSIC: [%s] holds no playable audio", gamePath.c_str());
        CloseFile();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    return S_OK;
}

bool CPFFmpegMusicStream::OpenDecoder()
{
    const AVCodec* decoder = nullptr;
    m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_streamIndex < 0 || !decoder)
        return false;
    m_codec = avcodec_alloc_context3(decoder);
    if (!m_codec || avcodec_parameters_to_context(m_codec, m_format->streams[m_streamIndex]->codecpar) < 0 ||
        avcodec_open2(m_codec, decoder, nullptr) < 0)
        return false;
    m_rate = m_codec->sample_rate;
    const int channels = m_codec->ch_layout.nb_channels;
    if (m_rate < int(DSBFREQUENCY_MIN) || m_rate > int(DSBFREQUENCY_MAX) || channels < 1)
        return false;
    m_channels = channels == 1 ? 1 : 2;

    AVChannelLayout in{};
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
    else
        av_channel_layout_copy(&in, &m_codec->ch_layout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_channels);
    const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_rate, &in,
                                         m_codec->sample_fmt, m_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(m_resampler) < 0)
        return false;
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    m_inputDone = m_decodeDone = false;
    return m_packet && m_frame;
}

void CPFFmpegMusicStream::AppendFrame(std::vector<int16_t>& samples)
{
    const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
    if (room <= 0)
        return;
    const size_t start = samples.size();
    samples.resize(start + size_t(room) * m_channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + start);
    const int converted = swr_convert(m_resampler, &out, room,
                                      const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
    samples.resize(start + size_t(converted > 0 ? converted : 0) * m_channels);
}

bool CPFFmpegMusicStream::DecodePiece(std::vector<int16_t>& samples)
{
    samples.clear();
    int packets = 0;
    while (!m_decodeDone && samples.size() < size_t(kPieceFrames) * m_channels) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            AppendFrame(samples);
            av_frame_unref(m_frame);
            continue;
        }
        if (received != AVERROR(EAGAIN) || m_inputDone) {
            m_decodeDone = true;                 // the end, or damage treated as the end
            break;
        }
        if (++packets > kPacketsPerPiece)
            break;                               // the rest next time: a frame stays short
        if (av_read_frame(m_format, m_packet) < 0) {
            avcodec_send_packet(m_codec, nullptr);
            m_inputDone = true;
            continue;
        }
        if (m_packet->stream_index == m_streamIndex)
            avcodec_send_packet(m_codec, m_packet); // a damaged packet is skipped
        av_packet_unref(m_packet);
    }
    return !samples.empty();
}

int CPFFmpegMusicStream::QueuePieces(int count)
{
    if (!m_codec)
        return 0;
    std::vector<int16_t> samples;
    int queued = 0;
    while (queued < count && !m_free.empty() && DecodePiece(samples)) {
        const ALuint buffer = m_free.back();
        m_free.pop_back();
        alBufferData(buffer, m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     ALsizei(samples.size() * sizeof(int16_t)), m_rate);
        alSourceQueueBuffers(m_source, 1, &buffer);
        ++queued;
    }
    return queued;
}

void CPFFmpegMusicStream::Unqueue(bool all)
{
    if (all) {
        alSourceStop(m_source);                  // every queued buffer counts as processed
        alSourceRewind(m_source);
    }
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_free.push_back(buffer);
    }
    if (all)
        alSourcei(m_source, AL_BUFFER, 0);
}

bool CPFFmpegMusicStream::IsSourcePlaying() const
{
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

HRESULT CPFFmpegMusicStream::Run()
{
    if (!m_codec)
        return VFW_E_NOT_CONNECTED;
    if (m_state != kMusicStateRunning) {
        m_state = kMusicStateRunning;
        QueuePieces(kPieces);
        alSourcef(m_source, AL_GAIN, m_gain);
        if (m_free.size() == size_t(kPieces))
            return S_OK;                         // nothing left to hear: Pump reports the end
        alSourcePlay(m_source);
    }
    return S_OK;
}

HRESULT CPFFmpegMusicStream::Stop()
{
    if (m_codec && IsSourcePlaying())
        alSourcePause(m_source);
    m_state = kMusicStateStopped;
    return S_OK;
}

HRESULT CPFFmpegMusicStream::Rewind()
{
    if (!m_codec)
        return VFW_E_NOT_CONNECTED;
    Unqueue(true);
    if (av_seek_frame(m_format, m_streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m_codec);
    m_inputDone = m_decodeDone = false;
    m_endReported = false;
    if (m_state == kMusicStateRunning) {
        QueuePieces(kPieces);
        alSourcePlay(m_source);
    }
    return S_OK;
}

HRESULT CPFFmpegMusicStream::GetState(int* state)
{
    if (!state)
        return E_INVALIDARG;
    *state = m_state;
    return S_OK;
}

bool CPFFmpegMusicStream::GetEvent(long* code)
{
    if (!m_endPending || !code)
        return false;
    m_endPending = false;
    *code = EC_COMPLETE;
    return true;
}

HRESULT CPFFmpegMusicStream::SetVolume(int32_t millibels)
{
    if (millibels < DSBVOLUME_MIN || millibels > DSBVOLUME_MAX)
        return E_INVALIDARG;
    m_gain = MillibelsToGain(millibels);
    alSourcef(m_source, AL_GAIN, m_gain);
    return S_OK;
}

void CPFFmpegMusicStream::Pump()
{
    if (!m_codec || m_state != kMusicStateRunning || m_endReported)
        return;
    Unqueue(false);
    QueuePieces(int(m_free.size()));
    if (IsSourcePlaying())
        return;
    if (m_free.size() < size_t(kPieces)) {
        alSourcePlay(m_source);                  // the queue ran dry during a long frame
        return;
    }
    // Everything decoded has been heard: the track is over. The state stays "running" until
    // the owner stops it, as the graph's does.
    m_endReported = true;
    m_endPending = true;
}
