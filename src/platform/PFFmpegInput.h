// PFFmpegInput.h - opens a local media file for FFmpeg, and only that.
//
// Music and videos come from the game folder; a file must never make FFmpeg open a network
// address or another file (a play list, a reference movie). So every open allows the "file"
// protocol alone and only the containers the caller names, and, when it names them, only those
// codecs.
#pragma once
#include <string>

struct AVFormatContext;

// avformat_open_input on the path on disk (already resolved) with those whitelists ("," between
// names, FFmpeg's spelling: "wav,ogg", "mpeg4,mjpeg"; codecs may be null). Answers FFmpeg's
// result: 0, or a negative error with *format left null.
int OpenLocalMediaInput(const std::string& diskPath, const char* formats, const char* codecs,
                        AVFormatContext** format);
