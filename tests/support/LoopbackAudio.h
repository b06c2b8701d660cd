// LoopbackAudio.h - what the game plays, heard by a test: OpenAL Soft's loopback output mixes on
// demand (CPALDevice::OpenLoopback), and these read the mix.
#pragma once
#include <vector>

// Mixes frames stereo frames of the loopback output (left, right interleaved); silence when no
// loopback output is open.
std::vector<float> RenderLoopback(int frames);
// The root mean square of the samples; 0 for none.
double RootMeanSquare(const std::vector<float>& samples);
