/*
 * Builds RIFF/WAVE files as byte strings: two little-endian writers put every integer field,
 * PcmFormatBytes lays out the 16-byte PCM format record, and MakeRiff wraps any list of chunks
 * after "WAVE" and puts "RIFF" and a size in front. MakePcmWave joins a format chunk and a data
 * chunk, and SineSamples16 makes the 16-bit samples to put in it.
 */
#include "support/WaveBytes.h"

#include <cmath>

namespace {

// Lowest byte first, as RIFF wants: 0x12345678 is written 78 56 34 12.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i)));
}

void PutU16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

} // namespace

std::string PcmFormatBytes(int channels, int rate, int bits)
{
    std::string out;
    // Bytes per sample frame: 2 channels of 16 bits give 4, so the byte rate below is 4 * rate.
    const int align = channels * bits / 8;
    PutU16(out, 1);
    PutU16(out, uint16_t(channels));
    PutU32(out, uint32_t(rate));
    PutU32(out, uint32_t(align * rate));
    PutU16(out, uint16_t(align));
    PutU16(out, uint16_t(bits));
    return out;
}

std::string MakeRiff(const std::vector<SPWaveChunk>& chunks, int64_t riffSize)
{
    std::string body = "WAVE";
    for (const SPWaveChunk& chunk : chunks) {
        body += chunk.id;
        // A sizeField set to 0 or more is written as given even when it disagrees with the bytes,
        // so readers can be fed sizes that lie.
        PutU32(body, uint32_t(chunk.sizeField >= 0 ? chunk.sizeField : int64_t(chunk.bytes.size())));
        body += chunk.bytes;
        // The pad byte is not counted in the chunk's own size field, but it is in the body and so
        // in the RIFF size.
        if (chunk.bytes.size() & 1)
            body.push_back('\0');
    }
    std::string out = "RIFF";
    // The RIFF size counts "WAVE" and every chunk with its pad, not the 8 bytes of "RIFF" and the
    // size itself.
    PutU32(out, uint32_t(riffSize >= 0 ? riffSize : int64_t(body.size())));
    return out + body;
}

std::string MakePcmWave(int channels, int rate, int bits, const std::string& samples)
{
    return MakeRiff({{"fmt ", PcmFormatBytes(channels, rate, bits)}, {"data", samples}});
}

std::string SineSamples16(int n, double frequency, int rate, double amplitude)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        const double s = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
        // Amplitude 0.5 peaks at lround(16383.5) = 16384; casting through int16_t keeps the
        // two's-complement bits of negative samples.
        PutU16(out, uint16_t(int16_t(std::lround(s * 32767.0))));
    }
    return out;
}
