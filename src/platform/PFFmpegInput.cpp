#include "platform/PFFmpegInput.h"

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
    if (codecs)
        av_dict_set(&options, "codec_whitelist", codecs, 0);
    const int opened = avformat_open_input(format, ("file:" + diskPath).c_str(), nullptr, &options);
    av_dict_free(&options);
    return opened;
}

int FindBestStream(AVFormatContext* format, enum AVMediaType type, const AVCodec** decoder)
{
    if (avformat_find_stream_info(format, nullptr) < 0)
        return -1;
    return av_find_best_stream(format, type, -1, -1, decoder, 0);
}

AVCodecContext* OpenStreamDecoder(const AVStream& stream, const AVCodec* decoder, const char* codecs)
{
    if (!decoder || (codecs && !av_match_list(decoder->name, codecs, ',')))
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (!context || avcodec_parameters_to_context(context, stream.codecpar) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->thread_count = 1;
    AVDictionary* options = nullptr;
    if (codecs)
        av_dict_set(&options, "codec_whitelist", codecs, 0);
    const int opened = avcodec_open2(context, decoder, &options);
    av_dict_free(&options);
    if (opened < 0)
        avcodec_free_context(&context);
    return context;
}
