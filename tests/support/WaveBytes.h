// WaveBytes.h - RIFF/WAVE files built byte by byte, for the tests of the sound readers: any
// chunks in any order, with sizes that may lie.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SPWaveChunk {
    std::string id;                              // four characters
    std::string bytes;
    int64_t     sizeField = -1;                  // the size written; -1: the true size
};

// The 16-byte PCM format record (no extra-size field).
std::string PcmFormatBytes(int channels, int rate, int bits);
// "RIFF" size "WAVE" and the chunks, each padded to an even length; riffSize -1 writes the
// true size.
std::string MakeRiff(const std::vector<SPWaveChunk>& chunks, int64_t riffSize = -1);
// A plain PCM file: "fmt " then "data".
std::string MakePcmWave(int channels, int rate, int bits, const std::string& samples);
// n samples of a sine of the frequency at the rate, 16-bit mono, amplitude 0..1.
std::string SineSamples16(int n, double frequency, int rate, double amplitude = 0.5);
