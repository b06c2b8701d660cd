/*
 * Encodes BGRA pictures as MPEG-4 Part 2 and raw 16-bit PCM into an AVI container whose bytes
 * collect in a growable memory buffer. Open builds the muxer on a custom I/O context whose write
 * and seek callbacks lead back into Write and Seek. WriteFrame and WriteSound may then be called
 * in any mix, and the muxer interleaves their packets. Finish drains the encoder, writes the
 * trailer and hands over the buffer. Any failure sets m_failed, after which both write calls
 * return false until the next Open; Free tears everything down for Open, Finish and the
 * destructor.
 */
#include "platform/video/PVideoWriter.h"

#include "base/PLog.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Bytes the I/O context gathers before handing them to WritePacket.
constexpr int kBufferSize = 4096;

// Callbacks for avio_alloc_context: opaque is the writer passed in Open, so the muxer's output and
// its seeks back to patch the header land in that writer's m_bytes.
int WritePacket(void* opaque, uint8_t* data, int size)
{
    return static_cast<CPVideoWriter*>(opaque)->Write(data, size);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence)
{
    return static_cast<CPVideoWriter*>(opaque)->Seek(offset, whence);
}

} // namespace

CPVideoWriter::~CPVideoWriter() { Free(); }

void CPVideoWriter::Free()
{
    // Each release call accepts null and clears its pointer, so Free may run any number of times.
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_format) {
        // A context made by avio_alloc_context is not freed by avformat_free_context, and
        // avio_context_free leaves its buffer, so both are released here first.
        if (m_format->pb) {
            av_freep(&m_format->pb->buffer);
            avio_context_free(&m_format->pb);
        }
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    // The streams belong to the format context, so only the pointers are cleared.
    m_stream = nullptr;
    m_soundStream = nullptr;
}

int CPVideoWriter::Write(const uint8_t* data, int size)
{
    // A write after a seek back overwrites in place; the buffer grows only past its end, e.g.
    // position 100, size 50 and 120 bytes held gives 150 bytes.
    if (m_position + size_t(size) > m_bytes.size())
        m_bytes.resize(m_position + size_t(size));
    std::memcpy(&m_bytes[m_position], data, size_t(size));
    m_position += size_t(size);
    return size;
}

int64_t CPVideoWriter::Seek(int64_t offset, int whence)
{
    // AVSEEK_FORCE is only a hint; AVSEEK_SIZE asks for the size without moving.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return int64_t(m_bytes.size());
    // SEEK_SET, and any other whence, counts from 0; a seek past the end is allowed, and the next
    // Write zero-fills the gap through resize.
    const int64_t base = whence == SEEK_CUR ? int64_t(m_position) : whence == SEEK_END ? int64_t(m_bytes.size()) : 0;
    if (base + offset < 0)
        return AVERROR(EINVAL);
    m_position = size_t(base + offset);
    return int64_t(m_position);
}

bool CPVideoWriter::Open(int width, int height, int framesPerSecond, int quality, const SPVideoSound& sound)
{
    Free();
    m_bytes.clear();
    m_position = 0;
    m_next = 0;
    m_nextSample = 0;
    // Set before any check so that every early return leaves a writer that refuses writes.
    m_failed = true;
    m_sound = sound;
    // YUV 4:2:0 halves the chroma planes, hence the even sizes.
    if (width < 2 || height < 2 || width > 2046 || height > 2046 || width % 2 || height % 2 ||
        framesPerSecond < 1 || framesPerSecond > 60) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: cannot write a video of %d x %d at %d frames a second", width, height,
                        framesPerSecond);
        return false;
    }
    // Rate 0 means no track, so the channels are not checked then.
    if (sound.rate != 0 && (sound.rate < 8000 || sound.rate > 48000 || sound.channels < 1 || sound.channels > 2)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: cannot write a sound track of %d channels at %d Hz", sound.channels, sound.rate);
        return false;
    }
    m_width = width;
    m_height = height;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder || avformat_alloc_output_context2(&m_format, nullptr, "avi", nullptr) < 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: no MPEG-4 encoder or AVI writer");
        return false;
    }
    // Once avio_alloc_context succeeds, the buffer belongs to pb and Free releases it; it is freed
    // here only when no context was made. Partial setups left in members are released by the next
    // Free.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    m_format->pb = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, WritePacket, SeekPacket);
    m_stream = avformat_new_stream(m_format, nullptr);
    m_codec = avcodec_alloc_context3(encoder);
    if (!m_format->pb || !m_stream || !m_codec) {
        if (!m_format->pb)
            av_free(buffer);
        return false;
    }
    m_codec->width = width;
    m_codec->height = height;
    // One timestamp unit per picture, so m_next counts pictures.
    m_codec->time_base = AVRational{1, framesPerSecond};
    m_codec->framerate = AVRational{framesPerSecond, 1};
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m_codec->gop_size = 12;
    // A fixed quantizer: quality clamped to 2..31 (1 becomes 2, 40 becomes 31) and scaled to
    // lambda.
    m_codec->flags |= AV_CODEC_FLAG_QSCALE;
    m_codec->global_quality = FF_QP2LAMBDA * std::clamp(quality, 2, 31);
    m_codec->thread_count = 1;
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: the MPEG-4 encoder refused %d x %d", width, height);
        return false;
    }
    // avformat_write_header may still change the stream's time base, which is why each packet is
    // rescaled in Encode.
    m_stream->time_base = m_codec->time_base;
    if (sound.rate != 0 && !AddSoundStream())
        return false;
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // Same size on both sides: only the pixel format changes.
    m_scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                              nullptr, nullptr, nullptr);
    if (!m_frame || !m_packet || !m_scaler)
        return false;
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    // The frame's buffer is allocated once and reused for every picture.
    if (av_frame_get_buffer(m_frame, 0) < 0 || avformat_write_header(m_format, nullptr) < 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: cannot start the AVI file");
        return false;
    }
    m_failed = false;
    return true;
}

// Plain 16-bit PCM needs no encoder: its packets are the samples themselves.
bool CPVideoWriter::AddSoundStream()
{
    m_soundStream = avformat_new_stream(m_format, nullptr);
    if (!m_soundStream)
        return false;
    AVCodecParameters* p = m_soundStream->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->format = AV_SAMPLE_FMT_S16;
    p->sample_rate = m_sound.rate;
    av_channel_layout_default(&p->ch_layout, m_sound.channels);
    p->bits_per_coded_sample = 16;
    // Bytes per sample frame: 2 mono, 4 stereo; 22050 Hz mono gives 352800 bits a second.
    p->block_align = 2 * m_sound.channels;
    p->bit_rate = int64_t(m_sound.rate) * p->block_align * 8;
    // Timestamps count sample frames.
    m_soundStream->time_base = AVRational{1, m_sound.rate};
    return true;
}

bool CPVideoWriter::WriteSound(const std::vector<int16_t>& samples)
{
    // Samples must be whole frames: 3 samples on a stereo track are refused; an empty vector
    // succeeds without writing.
    if (m_failed || !m_soundStream || samples.size() % size_t(m_sound.channels) != 0)
        return false;
    if (samples.empty())
        return true;
    const int bytes = int(samples.size() * sizeof(int16_t));
    if (av_new_packet(m_packet, bytes) < 0) {
        m_failed = true;
        return false;
    }
    std::memcpy(m_packet->data, samples.data(), size_t(bytes));   // little-endian, as the track is
    const int64_t frames = int64_t(samples.size()) / m_sound.channels;
    // After 882 mono samples (1/25 s at 22050 Hz) the next packet starts at 882.
    m_packet->pts = m_packet->dts = m_nextSample;
    m_packet->duration = frames;
    m_packet->stream_index = m_soundStream->index;
    m_nextSample += frames;
    // Rescaled in case the muxer changed the stream's time base.
    av_packet_rescale_ts(m_packet, AVRational{1, m_sound.rate}, m_soundStream->time_base);
    if (av_interleaved_write_frame(m_format, m_packet) < 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: writing sound at sample %lld failed", static_cast<long long>(m_nextSample - frames));
        m_failed = true;
    }
    return !m_failed;
}

bool CPVideoWriter::Encode(AVFrame* frame)
{
    // Null starts the flush; EAGAIN (more input wanted) and EOF (flush drained) both end the drain
    // loop as success.
    if (avcodec_send_frame(m_codec, frame) < 0)
        return false;
    for (;;) {
        const int received = avcodec_receive_packet(m_codec, m_packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // From the encoder's 1/fps units to the muxer's stream units.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        if (av_interleaved_write_frame(m_format, m_packet) < 0)
            return false;
    }
}

bool CPVideoWriter::WriteFrame(const std::vector<uint32_t>& pixels)
{
    if (m_failed || !m_codec || pixels.size() != size_t(m_width) * m_height)
        return false;
    // The encoder may still hold a reference to the frame's planes.
    if (av_frame_make_writable(m_frame) < 0) {
        m_failed = true;
        return false;
    }
    // 0xAARRGGBB values are B, G, R, A bytes in memory on this little-endian machine.
    const uint8_t* source[4] = {reinterpret_cast<const uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    // One packed plane, 4 bytes a pixel.
    const int strides[4] = {m_width * 4, 0, 0, 0};
    sws_scale(m_scaler, source, strides, 0, m_height, m_frame->data, m_frame->linesize);
    m_frame->pts = m_next++;
    if (!Encode(m_frame)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: encoding picture %lld failed", static_cast<long long>(m_frame->pts));
        m_failed = true;
    }
    return !m_failed;
}

bool CPVideoWriter::Finish(std::string& bytes)
{
    bytes.clear();
    if (m_failed || !m_codec)
        return false;
    // The trailer seeks back through Seek to patch the header; avio_flush then moves the bytes
    // still buffered into m_bytes before Free drops the context.
    const bool ok = Encode(nullptr) && av_write_trailer(m_format) == 0;
    if (ok)
        avio_flush(m_format->pb);
    Free();
    m_failed = true;                             // a second Finish has nothing to give
    if (!ok) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Video, "VIDEO: closing the AVI file failed");
        return false;
    }
    // Hands the file over without a copy; m_bytes takes the emptied string.
    bytes.swap(m_bytes);
    return true;
}
