// korsavia_videogen - renders the game's videos into a game folder.
//
//   korsavia_videogen <game folder> [track.wav]   writes Data/Video/intro.avi, with the sound
//                                                 track when one is given
//   korsavia_videogen --corpus <folder>           writes tiny clips, the seeds of the video
//                                                 fuzz target
//
// The intro is five seconds at 320 x 240, 25 frames a second: a desert at dawn, the sun rising,
// an armed jeep crossing the dunes in a trail of dust, and the title fading in before the
// picture fades to black. Every frame is drawn here, pixel by pixel, and encoded as MPEG-4
// Part 2 in an AVI file (docs/video.md); the sound track, 16-bit PCM made by the sound tool
// (korsavia_soundgen --intro), goes beside the pictures, each picture's share of it after the
// picture. The dust comes from the engine's generator with a fixed seed, so every build writes
// the same bytes.
#include "Sound/NWaveFile.h"
#include "core/PRandom.h"
#include "platform/video/PVideoWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each of the 125 intro pictures is rendered from scratch by RenderFrame at time t = frame / 25.
// It paints sky, sun, dunes, dust, jeep and title onto a floating-point canvas in that order, so
// later layers cover earlier ones, then converts the canvas to 32-bit pixels scaled by a fade. The
// dust puffs are made once by MakeDust before any frame and shared read-only by every frame.
// WriteIntro feeds each picture, then that picture's slice of the optional track, to
// CPVideoWriter, and only after Finish writes the bytes to disk.
constexpr int    kWidth = 320;
constexpr int    kHeight = 240;
constexpr int    kRate = 25;
constexpr double kSeconds = 5.0;
constexpr double kPi = 3.14159265358979323846;

struct SPColour {
    double r, g, b;                              // 0 .. 1
};

SPColour Mix(const SPColour& a, const SPColour& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Row-major colour buffer, index y * kWidth + x. At does no bounds check, so callers of At must
// stay inside the picture; Blend and everything built on it clip instead.
class CPCanvas {
public:
    CPCanvas() : m_pixels(size_t(kWidth) * kHeight) {}

    SPColour& At(int x, int y) { return m_pixels[size_t(y) * kWidth + size_t(x)]; }
    void Blend(int x, int y, const SPColour& c, double alpha)
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0.0)
            return;
        At(x, y) = Mix(At(x, y), c, alpha);
    }
    // Rounds outward, so every pixel the rectangle touches is filled: x0 = 1.2, x1 = 3.5 covers
    // columns 1, 2 and 3.
    void FillRect(double x0, double y0, double x1, double y1, const SPColour& c, double alpha = 1.0)
    {
        for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
            for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x)
                Blend(x, y, c, alpha);
    }
    // A disc with a soft edge one pixel wide.
    void FillDisc(double cx, double cy, double radius, const SPColour& c, double alpha = 1.0)
    {
        // The loop bounds reach one pixel past the radius to catch the soft edge; pixels off the
        // canvas are dropped by Blend.
        for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
            for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // Coverage is 1 for pixel centres within radius - 0.5, 0.5 exactly on the radius,
                // 0 from radius + 0.5 outward.
                Blend(x, y, c, alpha * std::clamp(radius + 0.5 - d, 0.0, 1.0));
            }
    }
    std::vector<uint32_t> ToPixels(double brightness) const
    {
        std::vector<uint32_t> out(m_pixels.size());
        // Rounds to nearest: 0.5 at full brightness gives 127.5 + 0.5, stored as 128.
        auto channel = [brightness](double v) { return uint32_t(std::clamp(v * brightness, 0.0, 1.0) * 255.0 + 0.5); };
        for (size_t i = 0; i < m_pixels.size(); ++i)
            out[i] = 0xFF000000u | channel(m_pixels[i].r) << 16 | channel(m_pixels[i].g) << 8 | channel(m_pixels[i].b);
        return out;
    }

private:
    std::vector<SPColour> m_pixels;
};

// ---- the title's letters, 5 x 7 cells ---------------------------------------------------------

struct SPGlyph {
    char        letter;
    const char* rows[7];
};

const SPGlyph kGlyphs[] = {
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'S', {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'I', {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."}},
};

// Linear search of the seven letters; any other character, lower case included, gives nullptr.
const SPGlyph* FindGlyph(char letter)
{
    for (const SPGlyph& glyph : kGlyphs)
        if (glyph.letter == letter)
            return &glyph;
    return nullptr;
}

// The letters' shadows first, then the letters, so no shadow falls on a letter.
void DrawTitle(CPCanvas& canvas, const char* text, double centreY, int cell, const SPColour& colour, double alpha)
{
    // Worked for "KORSAVIA" at cell 5: advance 30, text width 8 * 30 - 5 = 235 (no gap after the
    // last letter), left (320 - 235) / 2 = 42, top int(64 - 17.5) = 46.
    const int letters = int(std::char_traits<char>::length(text));
    const int advance = 6 * cell;
    const int left = (kWidth - (letters * advance - cell)) / 2;
    const int top = int(centreY - 3.5 * cell);
    for (int shadow = 1; shadow >= 0; --shadow)
        for (int i = 0; i < letters; ++i) {
            const SPGlyph* glyph = FindGlyph(text[i]);
            // An unknown letter draws nothing but still takes its advance, leaving a gap.
            if (!glyph)
                continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (glyph->rows[row][col] != 'X')
                        continue;
                    // The shadow pass is offset 2 pixels right and down and drawn at half the
                    // title's alpha.
                    const double x = left + i * advance + col * cell + shadow * 2, y = top + row * cell + shadow * 2;
                    canvas.FillRect(x, y, x + cell, y + cell, shadow ? SPColour{0, 0, 0} : colour,
                                    alpha * (shadow ? 0.5 : 1.0));
                }
        }
}

// ---- the scene --------------------------------------------------------------------------------

constexpr double kHorizon = 150.0;

double DuneHeight(double x, double t, double scale, double speed)
{
    // Two sines of different wavelength and phase; the height stays within plus or minus 1.5 *
    // scale, and speed slides the wave with time.
    return scale * (std::sin(x * 0.021 + t * speed) + 0.5 * std::sin(x * 0.053 + 1.7 + t * speed * 1.3));
}

void DrawSky(CPCanvas& canvas, double t)
{
    // The sky brightens over the first four seconds and then holds.
    const double dawn = Smooth(0.0, 4.0, t);
    const SPColour top = Mix({0.02, 0.03, 0.12}, {0.10, 0.18, 0.42}, dawn);
    const SPColour horizon = Mix({0.35, 0.12, 0.18}, {0.98, 0.58, 0.24}, dawn);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            canvas.At(x, y) = Mix(top, horizon, std::pow(y / kHorizon, 1.6));
}

void DrawSun(CPCanvas& canvas, double t)
{
    // The sun starts 18 pixels below the horizon at y 168, hidden once the dunes are drawn over
    // it, and rises to y 106 by t = 4.5.
    const double cx = 228.0, cy = kHorizon + 18.0 - 62.0 * Smooth(0.0, 4.5, t);
    for (int y = 0; y < int(kHorizon) + 2; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            // Glow falls off exponentially: at 38 pixels from the centre its alpha is 0.55 * e^-1,
            // about 0.20.
            canvas.Blend(x, y, {1.0, 0.85, 0.55}, 0.55 * std::exp(-d / 38.0));
        }
    canvas.FillDisc(cx, cy, 17.0, {1.0, 0.95, 0.75});
}

void DrawDunes(CPCanvas& canvas, double t)
{
    // Listed far to near; each layer overwrites from its crest to the bottom, so nearer layers
    // hide farther ones. Nearer layers are lower, taller and faster, which gives the parallax.
    const struct { double base, scale, speed; SPColour colour; } layers[] = {
        {kHorizon, 5.0, 0.15, {0.42, 0.24, 0.16}},
        {kHorizon + 22.0, 8.0, 0.45, {0.30, 0.16, 0.10}},
        {kHorizon + 55.0, 10.0, 1.10, {0.18, 0.09, 0.06}},
    };
    for (const auto& layer : layers)
        for (int x = 0; x < kWidth; ++x) {
            const double top = layer.base + DuneHeight(x, t, layer.scale, layer.speed);
            for (int y = std::max(0, int(top)); y < kHeight; ++y)
                canvas.At(x, y) = Mix(layer.colour, {0.05, 0.03, 0.02}, (y - top) / 160.0);
        }
}

struct SPDust {
    double born, x, y, vx, vy, size;
};

void DrawJeep(CPCanvas& canvas, double x, double ground, double t)
{
    const SPColour body = {0.05, 0.05, 0.06};
    // Only the body bounces, by up to 1.2 pixels; the wheels follow the ground.
    const double bounce = 1.2 * std::sin(t * 23.0);
    const double y = ground - 14.0 + bounce;
    canvas.FillRect(x - 26, y, x + 26, y + 9, body);               // hull
    canvas.FillRect(x - 12, y - 8, x + 10, y, body);               // cabin
    canvas.FillRect(x - 4, y - 13, x + 4, y - 8, body);            // turret
    canvas.FillRect(x + 4, y - 12, x + 24, y - 10, body);          // gun
    canvas.FillRect(x - 10, y - 7, x - 2, y - 2, {0.9, 0.7, 0.4}, 0.5); // window catching the sun
    for (double wheel : {-16.0, 16.0}) {
        // Wheel centre 3 pixels above ground with radius 6, so the tyre reaches 3 pixels below it.
        canvas.FillDisc(x + wheel, ground - 3.0, 6.0, body);
        canvas.FillDisc(x + wheel, ground - 3.0, 2.0, {0.25, 0.22, 0.2});
    }
}

void DrawDust(CPCanvas& canvas, const std::vector<SPDust>& dust, double t)
{
    for (const SPDust& d : dust) {
        const double age = t - d.born;
        // A puff lives 1.6 seconds from its birth and is skipped before and after.
        if (age < 0.0 || age > 1.6)
            continue;
        const double fade = 1.0 - age / 1.6;
        // The puff drifts with its velocity, grows to 3.4 times its size at the end of its life
        // and fades linearly from alpha 0.35.
        canvas.FillDisc(d.x + d.vx * age, d.y + d.vy * age, d.size * (1.0 + age * 1.5), {0.75, 0.55, 0.38}, 0.35 * fade);
    }
}

// From -60 before t = 0.4 to 380 after t = 3.6, so the 52-pixel hull starts and ends fully off
// screen.
double JeepX(double t) { return -60.0 + (kWidth + 120.0) * Smooth(0.4, 3.6, t); }

// Uses the nearest dune layer's base, scale and speed from DrawDunes, plus 8, so the wheels sink
// into that layer's crest; changing one without the other makes the jeep float or sink.
double JeepGround(double x, double t) { return kHorizon + 55.0 + DuneHeight(x, t, 10.0, 1.10) + 8.0; }

std::vector<uint32_t> RenderFrame(double t, const std::vector<SPDust>& dust)
{
    CPCanvas canvas;
    DrawSky(canvas, t);
    DrawSun(canvas, t);
    DrawDunes(canvas, t);
    // Dust goes before the jeep so the jeep drives in front of its own trail.
    DrawDust(canvas, dust, t);
    const double x = JeepX(t);
    DrawJeep(canvas, x, JeepGround(x, t), t);
    // The title fades in between 2.8 and 3.8 seconds and is not drawn at all before 2.8.
    const double title = Smooth(2.8, 3.8, t);
    if (title > 0.0)
        DrawTitle(canvas, "KORSAVIA", 64.0, 5, {1.0, 0.86, 0.45}, title);
    // Fades in over the first 0.6 seconds and out over the last 0.6; frame 0 is black and the last
    // frame, t = 4.96, is at about 0.013.
    const double brightness = Smooth(0.0, 0.6, t) * (1.0 - Smooth(kSeconds - 0.6, kSeconds, t));
    return canvas.ToPixels(brightness);
}

// Puffs thrown up behind the jeep's rear wheel while it drives.
std::vector<SPDust> MakeDust()
{
    SeedRand(2024);
    std::vector<SPDust> dust;
    // One puff every 0.04 seconds while the jeep is moving, about 85 in all.
    for (double t = 0.4; t < 3.8; t += 0.04) {
        const double x = JeepX(t) - 20.0;
        // The same draw sets both the sideways speed and the size, so faster puffs are bigger; the
        // rise uses a second draw. Changing the number or order of draws changes the written
        // bytes.
        const double jitter = Rand() / double(kRandMax);
        // Negative velocities send puffs left, behind the right-moving jeep, and upward.
        dust.push_back({t, x, JeepGround(x, t) - 3.0, -18.0 - 20.0 * jitter, -10.0 - 8.0 * (Rand() / double(kRandMax)),
                        2.0 + 2.0 * jitter});
    }
    return dust;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // This overload of create_directories throws std::filesystem::filesystem_error if the folder
    // cannot be made.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // Checked after close so errors from the write or the final flush are both reported.
    if (!out) {
        std::fprintf(stderr, "korsavia_videogen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// The samples and format of a 16-bit PCM WAV file. false, with a message, for anything else.
bool ReadTrack(const std::string& path, std::vector<int16_t>& samples, SPVideoSound& sound)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CNWaveFile wave;
    const WAVEFORMATEX* format = nullptr;
    if (FAILED(wave.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path.c_str())) ||
        !(format = wave.GetFormat()) || format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16) {
        std::fprintf(stderr, "korsavia_videogen: %s is no 16-bit PCM WAV file\n", path.c_str());
        return false;
    }
    sound.rate = int(format->nSamplesPerSec);
    sound.channels = format->nChannels;
    // GetSize is in bytes and each sample takes two; the vector is trimmed afterwards to what Read
    // actually delivered.
    samples.resize(wave.GetSize() / 2);
    DWORD read = 0;
    wave.Read(reinterpret_cast<BYTE*>(samples.data()), DWORD(samples.size() * 2), &read);
    samples.resize(read / 2);
    return true;
}

// Each picture's share of the track: the samples from its start up to the next picture's.
std::vector<int16_t> TrackShare(const std::vector<int16_t>& samples, const SPVideoSound& sound, int picture)
{
    // Sample frames are counted per channel and clamped to the track's end. At 44100 Hz and 25
    // pictures a second, picture 3 spans frames 5292 to 7056; whole-number division of the running
    // total keeps the slices free of drift.
    auto frameAt = [&](int i) { return std::min(samples.size() / size_t(sound.channels), size_t(i) * size_t(sound.rate) / kRate); };
    // Multiplying by the channel count turns frames into interleaved sample indices; pictures past
    // the track's end get empty slices, and audio past five seconds is dropped.
    const size_t from = frameAt(picture) * size_t(sound.channels), to = frameAt(picture + 1) * size_t(sound.channels);
    return std::vector<int16_t>(samples.begin() + long(from), samples.begin() + long(to));
}

int WriteIntro(const std::filesystem::path& game, const std::string& track)
{
    const std::vector<SPDust> dust = MakeDust();
    std::vector<int16_t> samples;
    SPVideoSound sound;
    // An empty track path means a silent intro.
    if (!track.empty() && !ReadTrack(track, samples, sound))
        return 1;
    CPVideoWriter writer;
    if (!writer.Open(kWidth, kHeight, kRate, 3, sound))
        return 1;
    const int frames = int(kSeconds * kRate);
    for (int i = 0; i < frames; ++i) {
        if (!writer.WriteFrame(RenderFrame(double(i) / kRate, dust)))
            return 1;
        // Sound is written only when the track gave a nonzero rate, and always after its picture.
        if (sound.rate && !writer.WriteSound(TrackShare(samples, sound, i)))
            return 1;
    }
    std::string bytes;
    if (!writer.Finish(bytes))
        return 1;
    return WriteFile(game / "Data" / "Video" / "intro.avi", bytes) ? 0 : 1;
}

// Six frames of 32 x 24 at 10 frames a second: bars that move one step a frame; with sound, a
// mono 8000 Hz track beside them, a beep that rises a step a frame.
bool WriteTinyClip(const std::filesystem::path& file, bool withSound)
{
    // At 10 pictures a second each picture carries 8000 / 10 = 800 samples.
    constexpr int w = 32, h = 24, rate = 10, soundRate = 8000;
    CPVideoWriter writer;
    if (!writer.Open(w, h, rate, 8, withSound ? SPVideoSound{soundRate, 1} : SPVideoSound{}))
        return false;
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = ((x + frame * 4) / 8) % 2 ? 0xFFE0A040u : 0xFF2040C0u;
        if (!writer.WriteFrame(pixels))
            return false;
        std::vector<int16_t> beep(soundRate / rate);
        for (size_t i = 0; i < beep.size(); ++i)
            beep[i] = int16_t(8000 * std::sin(2 * kPi * (400.0 + 100.0 * frame) * double(i) / soundRate));
        if (withSound && !writer.WriteSound(beep))
            return false;
    }
    std::string bytes;
    return writer.Finish(bytes) && WriteFile(file, bytes);
}

int WriteCorpus(const std::filesystem::path& folder)
{
    // Short-circuit: if the silent clip fails, the sound clip is not written.
    return WriteTinyClip(folder / "tiny.avi", false) && WriteTinyClip(folder / "tiny_sound.avi", true) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked first so that "--corpus folder" is not taken as a game folder with a track.
    if (argc == 3 && std::string(argv[1]) == "--corpus")
        return WriteCorpus(argv[2]);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: korsavia_videogen <game folder> [track.wav] | --corpus <folder>\n");
        // Exit code 2 for bad usage, 1 for failed writing, 0 for success.
        return 2;
    }
    return WriteIntro(argv[1], argc == 3 ? argv[2] : "");
}
