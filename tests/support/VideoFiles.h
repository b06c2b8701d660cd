// VideoFiles.h - video clips made in memory with the engine's video writer, and clips changed
// after it to claim what the game must refuse or bound: the fixtures of the video tests and
// seeds of the video fuzz corpus. The changes take the writer's AVI files (one picture stream,
// maybe a sound stream, an index); on any other file they answer an empty string.
#pragma once
#include <string>

namespace video_files {

// `frames` frames of width x height (even, 2 .. 2046) at 10 frames a second, each a grey of its
// own; empty when the writer refuses.
std::string GreyClip(int width, int height, int frames);

// The clip with the picture size it states replaced by width x height (1 .. 8191, the most an
// MPEG-4 Part 2 header holds): in every video object layer header of its pictures, and when
// `inContainer` in the AVI main header and the picture stream's header and format too.
std::string Claiming(const std::string& clip, int width, int height, bool inContainer = true);

// The clip with `count` one-byte picture chunks before its pictures, a picture stream of a
// million pictures a second (so that its time stamps say little) and no index (so that a
// reader goes through every chunk).
std::string WithTinyPictures(const std::string& clip, int count);

// The clip with `count` more copies of its picture stream's header after its streams' (streams
// without pictures).
std::string WithExtraStreams(const std::string& clip, int count);

} // namespace video_files
