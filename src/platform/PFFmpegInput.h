// PFFmpegInput.h - opens a local media file for FFmpeg, and only that, and finds and opens the
// decoders of its streams (the music and the video players share these steps).
//
// Music and videos come from the game folder; a file must never make FFmpeg open a network
// address or another file (a play list, a reference movie). So every open allows the "file"
// protocol alone and only the containers the caller names, and, when it names them, only those
// codecs.
#pragma once
#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVStream;

// avformat_open_input on the path on disk (already resolved) with those whitelists ("," between
// names, FFmpeg's spelling: "wav,ogg", "mpeg4,mjpeg"; codecs may be null). Answers FFmpeg's
// result: 0, or a negative error with *format left null.
int OpenLocalMediaInput(const std::string& diskPath, const char* formats, const char* codecs,
                        AVFormatContext** format);

// Reads the stream information, then answers the index of the stream of that type FFmpeg
// rates best; negative when the information cannot be read or there is no such stream.
// decoder (may be null) asks for a stream FFmpeg has a decoder for and receives that decoder.
int FindBestStream(AVFormatContext* format, enum AVMediaType type, const AVCodec** decoder);

// A context of decoder for the stream, opened to decode on the calling thread alone (a frame
// comes out in the call that decodes it) and, when codecs is not null, only the codecs it names.
// Null (nothing kept) when decoder is null or not named, or the context cannot be opened.
AVCodecContext* OpenStreamDecoder(const AVStream& stream, const AVCodec* decoder, const char* codecs);
