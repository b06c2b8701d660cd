/*
 * Decodes one FFmpeg audio stream to interleaved signed 16-bit samples at the stream's own rate.
 * Open builds the codec context, a resampler to mono or stereo, and a reusable frame. The caller
 * then alternates Send and Receive, which appends converted samples to the caller's vector. Close
 * frees all three and is safe to repeat, because FFmpeg's free functions null the pointers they
 * take.
 */
#include "platform/audio/PFFmpegAudioDecoder.h"

#include "platform/PFFmpegInput.h"
#include "platform/audio/PDSound8.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

CPFFmpegAudioDecoder::~CPFFmpegAudioDecoder() { Close(); }

void CPFFmpegAudioDecoder::Close()
{
    av_frame_free(&m_frame);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    m_channels = m_rate = 0;
}

bool CPFFmpegAudioDecoder::Open(const AVStream& stream, const char* codecs)
{
    // Reopening first frees whatever an earlier Open made.
    Close();
    m_codec = OpenStreamDecoder(stream, avcodec_find_decoder(stream.codecpar->codec_id), codecs);
    if (!m_codec)
        return false;
    const int channels = m_codec->ch_layout.nb_channels;
    if (m_codec->sample_rate < int(DSBFREQUENCY_MIN) || m_codec->sample_rate > int(DSBFREQUENCY_MAX) || channels < 1) {
        Close();
        return false;
    }
    m_rate = m_codec->sample_rate;
    // Any count above two is mixed down to stereo. For example, 6 input channels give 2 output
    // channels.
    m_channels = channels == 1 ? 1 : 2;

    AVChannelLayout in{};
    // The resampler needs a known layout, so an unspecified order gets the default layout for its
    // channel count.
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, channels);
    else
        av_channel_layout_copy(&in, &m_codec->ch_layout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_channels);
    const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_rate, &in, m_codec->sample_fmt,
                                         m_rate, 0, nullptr);
    // swr_alloc_set_opts2 copies the layouts, so the local ones can be released at once.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    m_frame = av_frame_alloc();
    // Any failed step frees the partly built state, so IsOpen stays false.
    if (made < 0 || swr_init(m_resampler) < 0 || !m_frame) {
        Close();
        return false;
    }
    return true;
}

int CPFFmpegAudioDecoder::Send(const AVPacket* packet)
{
    return m_codec ? avcodec_send_packet(m_codec, packet) : AVERROR(EINVAL);
}

int CPFFmpegAudioDecoder::Receive(std::vector<int16_t>& samples)
{
    if (!m_codec)
        return AVERROR(EINVAL);
    const int received = avcodec_receive_frame(m_codec, m_frame);
    if (received != 0)
        return received;
    // An upper bound on the output frames. The vector grows by that many times the channel count,
    // then shrinks to what swr_convert actually wrote. For example, with stereo and room 1152, it
    // grows by 2304 and then keeps converted*2 samples. A negative result leaves the vector at its
    // old size.
    const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
    if (room > 0) {
        const size_t start = samples.size();
        samples.resize(start + size_t(room) * size_t(m_channels));
        uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + start);
        const int converted = swr_convert(m_resampler, &out, room,
                                          const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
        samples.resize(start + size_t(converted > 0 ? converted : 0) * size_t(m_channels));
    }
    // Releases the frame's data so the same frame can take the next decode.
    av_frame_unref(m_frame);
    return 0;
}

void CPFFmpegAudioDecoder::Flush()
{
    if (m_codec)
        avcodec_flush_buffers(m_codec);
}
