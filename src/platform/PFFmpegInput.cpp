#include "platform/PFFmpegInput.h"

extern "C" {
#include <libavformat/avformat.h>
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
