/*
 * Opens a media file on disk for FFmpeg under whitelists and fixed bounds, reads its stream
 * information, and opens a decoder for a chosen stream. The calls go in order:
 * OpenLocalMediaInput, then FindBestStream (which runs ReadStreamInfo), then OpenStreamDecoder on
 * the stream it picked. The picture-size bound is set on every decoder, the probe's per-stream
 * ones and the final one alike.
 */
#include "platform/PFFmpegInput.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
}

int OpenLocalMediaInput(const std::string& diskPath, const char* formats, const char* codecs,
                        AVFormatContext** format)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", formats, 0);
    av_dict_set_int(&options, "max_streams", kMaxStreams, 0);
    if (codecs)
        av_dict_set(&options, "codec_whitelist", codecs, 0);
    // The "file:" prefix makes FFmpeg read the path with the file protocol even when the path
    // holds a colon that would otherwise be taken for a protocol name. avformat_open_input leaves
    // the options it did not use in the dictionary, so it is freed either way.
    const int opened = avformat_open_input(format, ("file:" + diskPath).c_str(), nullptr, &options);
    av_dict_free(&options);
    return opened;
}

namespace {

void BoundPictures(AVDictionary** options)
{
    av_dict_set_int(options, "max_pixels", kMaxPicturePixels, 0);
}

struct SPStatedSize {
    int width;
    int height;
};

// FFmpeg's probe asks before each packet it reads whether to stop.
int StopProbe(void* packetsLeft)
{
    // Counts down the calls: with 4096 packets left, the 4097th call brings the count to -1 and
    // answers 1, which makes FFmpeg stop probing.
    return --*static_cast<int*>(packetsLeft) < 0;
}

} // namespace

int ReadStreamInfo(AVFormatContext* format)
{
    std::vector<AVDictionary*> options(format->nb_streams, nullptr);
    // The sizes the container states, saved before the probe because a decoder that refuses a
    // picture can leave the stream's size unset.
    std::vector<SPStatedSize> stated;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        BoundPictures(&options[i]);
        stated.push_back({format->streams[i]->codecpar->width, format->streams[i]->codecpar->height});
    }
    int packetsLeft = kMaxProbePackets;
    format->interrupt_callback = AVIOInterruptCB{StopProbe, &packetsLeft};
    const int read = avformat_find_stream_info(format, options.empty() ? nullptr : options.data());
    // Cleared at once because packetsLeft lives on this stack frame, and later reads must not call
    // into it.
    format->interrupt_callback = AVIOInterruptCB{nullptr, nullptr};
    for (unsigned i = 0; i < options.size(); ++i) {
        av_dict_free(&options[i]);
        AVCodecParameters& learnt = *format->streams[i]->codecpar;
        if (learnt.width < 1 || learnt.height < 1) {
            learnt.width = stated[i].width;
            learnt.height = stated[i].height;
        }
    }
    return read;
}

int FindBestStream(AVFormatContext* format, enum AVMediaType type, const AVCodec** decoder)
{
    if (ReadStreamInfo(format) < 0)
        return -1;
    return av_find_best_stream(format, type, -1, -1, decoder, 0);
}

AVCodecContext* OpenStreamDecoder(const AVStream& stream, const AVCodec* decoder, const char* codecs)
{
    // For example, with codecs "mpeg4,mjpeg", a stream whose decoder is h264 gets no context at
    // all.
    if (!decoder || (codecs && !av_match_list(decoder->name, codecs, ',')))
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context || avcodec_parameters_to_context(context, stream.codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->thread_count = 1;
    AVDictionary* options = nullptr;
    BoundPictures(&options);
    if (codecs)
        av_dict_set(&options, "codec_whitelist", codecs, 0);
    const int opened = avcodec_open2(context, decoder, &options);
    av_dict_free(&options);
    // avcodec_free_context also nulls context, so a failed open answers null.
    if (opened < 0)
        avcodec_free_context(&context);
    return context;
}
