// PFFmpegInput.h - opens a local media file for FFmpeg, and only that, and finds and opens the
// decoders of its streams (the music and the video players share these steps).
//
// Music and videos come from the game folder; a file must never make FFmpeg open a network
// address or another file (a play list, a reference movie). So every open allows the "file"
// protocol alone and only the containers the caller names, and, when it names them, only those
// codecs.
//
// What a file makes FFmpeg do before anything plays is bounded too, so that opening it costs
// little whatever its bytes say. FFmpeg's stream probe decodes a little of every stream to learn
// it: every decoder opened here, the probe's included, refuses a picture of more than
// kMaxPicturePixels before decoding it (a few bytes may claim thousands of pixels each way); a
// file holds at most kMaxStreams streams; and the probe reads at most kMaxProbePackets packets
// (its own limits count bytes and seconds, and a file of one-byte packets stamped a nanosecond
// apart meets neither for millions of packets).
#pragma once
#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/avutil.h>
}

// The most pixels of a picture any decoder may make: 2048 x 2048, the largest texture a video
// fills. FFmpeg counts a row at its width rounded up to the 64 of its alignment, so a picture of
// 2047 x 2047 still passes.
constexpr int64_t kMaxPicturePixels = int64_t(2048) * 2048;
// The streams a file may hold: a video's picture, its sound and two more (covers, subtitles); a
// track's sound and three pictures (the probe decodes each cover of a track).
constexpr int kMaxStreams = 4;
// The packets the stream probe reads, at most: the largest video of the formats played needs a
// few hundred (five seconds of pictures and sound).
constexpr int kMaxProbePackets = 4096;

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVStream;

// avformat_open_input on the path on disk (already resolved) with those whitelists ("," between
// names, FFmpeg's spelling: "wav,ogg", "mpeg4,mjpeg"; codecs may be null) and at most
// kMaxStreams streams. Answers FFmpeg's result: 0, or a negative error with *format left null.
int OpenLocalMediaInput(const std::string& diskPath, const char* formats, const char* codecs,
                        AVFormatContext** format);

// Reads the stream information: FFmpeg decodes a little of every stream it reads to learn it,
// within the bounds above (AVI, MP4 and Matroska read nothing of a stream set to be discarded;
// a cover picture is read all the same). A picture size the probe's decoder refused is left as
// the container states it, so that the caller can name it. Answers FFmpeg's result: 0 or more,
// or a negative error.
int ReadStreamInfo(AVFormatContext* format);

// ReadStreamInfo, then the index of the stream of that type FFmpeg rates best; negative when the
// information cannot be read or there is no such stream. decoder (may be null) asks for a
// stream FFmpeg has a decoder for and receives that decoder.
int FindBestStream(AVFormatContext* format, enum AVMediaType type, const AVCodec** decoder);

// A context of decoder for the stream, opened to decode on the calling thread alone (a frame
// comes out in the call that decodes it), no picture past kMaxPicturePixels and, when codecs is
// not null, only the codecs it names.
// Null (nothing kept) when decoder is null or not named, or the context cannot be opened.
AVCodecContext* OpenStreamDecoder(const AVStream& stream, const AVCodec* decoder, const char* codecs);
