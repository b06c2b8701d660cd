// korsavia_soundgen - synthesises the game's sound effects and music tracks into a game folder.
//
//   korsavia_soundgen <game folder>        writes Data/Sounds/*.wav and Data/Music/*.wav
//   korsavia_soundgen --intro <file.wav>   writes the intro video's sound track, which the
//                                          video tool (tools/videogen) lays under the pictures
//   korsavia_soundgen --corpus <folder>    writes small seed files for the WAV and sound-list
//                                          fuzz targets
//
// Everything is made from sine, saw and noise generators with envelopes: engine hums that loop
// seamlessly, gun shots, explosions, pick-up chimes, menu clicks, two short looping music
// tracks and the intro's five seconds. Sounds are 22050 Hz mono PCM (3-D sounds must be mono),
// 16-bit except the menu click, which is 8-bit; the intro's track is 16-bit stereo. The noise
// comes from the engine's generator with fixed seeds, so every build writes the same bytes.
#include "Sound/NWaveFile.h"
#include "core/PRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int    kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;              // -1 .. 1

double Noise() { return Rand() / 16383.5 - 1.0; }

Samples Make(double seconds) { return Samples(size_t(seconds * kRate), 0.0f); }

// Adds a tone: frequency glides from f0 to f1, amplitude a, starting at the second start.
void AddTone(Samples& s, double start, double seconds, double f0, double f1, double a, double decay,
             bool saw = false)
{
    double phase = 0;
    const size_t first = size_t(start * kRate);
    const size_t count = size_t(seconds * kRate);
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = f0 + (f1 - f0) * t / seconds;
        phase += 2 * kPi * f / kRate;
        const double wave = saw ? 2.0 * std::fmod(phase / (2 * kPi), 1.0) - 1.0 : std::sin(phase);
        const double attack = std::min(1.0, t * 400.0);   // no click at the start
        s[first + i] += float(a * wave * attack * std::exp(-decay * t));
    }
}

// Adds noise low-passed by smoothing (0 raw .. 0.99 dull), decaying from amplitude a.
void AddNoise(Samples& s, double start, double seconds, double a, double decay, double smooth)
{
    double low = 0;
    const size_t first = size_t(start * kRate);
    const size_t count = size_t(seconds * kRate);
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        low = smooth * low + (1.0 - smooth) * Noise();
        const double t = double(i) / kRate;
        s[first + i] += float(a * low * std::exp(-decay * t) / (1.0 - smooth * 0.8));
    }
}

// Scales to a peak of `peak` and fades the last few milliseconds out (unless it loops).
void Finish(Samples& s, double peak, bool loops)
{
    float top = 0;
    for (float v : s)
        top = std::max(top, std::fabs(v));
    if (top > 0)
        for (float& v : s)
            v = float(v * peak / top);
    if (loops)
        return;
    const size_t fade = std::min(s.size(), size_t(kRate / 200));
    for (size_t i = 0; i < fade; ++i)
        s[s.size() - 1 - i] *= float(i) / fade;
}

// Writes the samples as a WAV file; channels > 1: the samples are interleaved frames.
bool Write(const std::string& name, const Samples& s, int bits = 16, int channels = 1)
{
    const WORD align = WORD(bits / 8 * channels);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, WORD(channels), kRate, DWORD(kRate) * align, align, WORD(bits), 0};
    std::vector<BYTE> bytes;
    for (float v : s) {
        const double c = std::max(-1.0, std::min(1.0, double(v)));
        if (bits == 8) {
            bytes.push_back(BYTE(std::lround(c * 127.0) + 128));
        } else {
            const int16_t x = int16_t(std::lround(c * 32767.0));
            bytes.push_back(BYTE(x & 0xFF));
            bytes.push_back(BYTE((x >> 8) & 0xFF));
        }
    }
    CNWaveFile wave;
    DWORD wrote = 0;
    if (FAILED(wave.Open(name.c_str(), &format, CNWaveFile::kWrite)) ||
        FAILED(wave.Write(DWORD(bytes.size()), bytes.data(), &wrote)) || FAILED(wave.Close())) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

// An engine: a saw at the firing frequency with its octave, throbbing at the cylinders' rate;
// whole cycles in one second, so it loops without a seam.
Samples Engine(double firing, double throb)
{
    Samples s = Make(1.0);
    AddTone(s, 0, 1.0, firing, firing, 0.6, 0, true);
    AddTone(s, 0, 1.0, firing * 2, firing * 2, 0.25, 0);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= float(0.75 + 0.25 * std::sin(2 * kPi * throb * i / kRate));
    Finish(s, 0.7, true);
    return s;
}

// The engine starting to drive: the firing frequency climbs from the idle hum's to the driving
// hum's. Played once, between the two loops.
Samples EngineStart(double fromFiring, double toFiring, double seconds)
{
    Samples s = Make(seconds);
    AddTone(s, 0, seconds, fromFiring, toFiring, 0.6, 0, true);
    AddTone(s, 0, seconds, fromFiring * 2, toFiring * 2, 0.25, 0);
    Finish(s, 0.7, false);
    return s;
}

Samples Shot(double seconds, double pitch, double body)
{
    Samples s = Make(seconds);
    AddNoise(s, 0, seconds, 1.0, 30.0 / seconds / 4, 0.3);
    AddTone(s, 0, seconds, pitch, pitch * 0.4, body, 8.0 / seconds);
    Finish(s, 0.9, false);
    return s;
}

Samples Explosion(double seconds)
{
    Samples s = Make(seconds);
    AddNoise(s, 0, seconds, 1.0, 3.0 / seconds, 0.95);
    AddNoise(s, 0, 0.08, 0.6, 20.0, 0.2);        // the crack
    AddTone(s, 0, seconds, 60, 30, 0.5, 3.0 / seconds);
    Finish(s, 0.95, false);
    return s;
}

Samples Chime(const std::vector<double>& notes, double step, double ring)
{
    Samples s = Make(step * notes.size() + ring);
    for (size_t i = 0; i < notes.size(); ++i) {
        AddTone(s, step * i, ring, notes[i], notes[i], 0.5, 6.0);
        AddTone(s, step * i, ring, notes[i] * 2, notes[i] * 2, 0.15, 9.0);
    }
    Finish(s, 0.8, false);
    return s;
}

Samples Click(double seconds, double pitch)
{
    Samples s = Make(seconds);
    AddTone(s, 0, seconds, pitch, pitch * 0.8, 0.8, 60.0);
    AddNoise(s, 0, seconds * 0.3, 0.3, 200.0, 0.0);
    Finish(s, 0.8, false);
    return s;
}

// The flame thrower: rushing noise that loops (a short cross-fade joins its ends).
Samples Flame()
{
    Samples s = Make(1.05);
    AddNoise(s, 0, 1.05, 1.0, 0, 0.85);
    const size_t loop = size_t(kRate), join = s.size() - loop;
    for (size_t i = 0; i < join; ++i)
        s[i] = float(s[i] * double(i) / join + s[loop + i] * (1.0 - double(i) / join));
    s.resize(loop);
    Finish(s, 0.6, true);
    return s;
}

// A creature's growl: a low saw gliding from pitch to end under rough noise, shaken by a 9 Hz
// wobble. A looping growl (pitch = end, whole seconds) is whole cycles long; its noise is
// cross-faded at the join like the flame's.
Samples Growl(double seconds, double pitch, double end, bool loop)
{
    const double length = loop ? seconds + 0.05 : seconds;
    Samples s = Make(length);
    AddTone(s, 0, length, pitch, end, 0.55, loop ? 0 : 1.2 / seconds, true);
    AddTone(s, 0, length, pitch * 1.5, end * 1.5, 0.2, loop ? 0 : 1.2 / seconds, true);
    AddNoise(s, 0, length, 0.3, loop ? 0 : 1.5 / seconds, 0.9);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= float(0.6 + 0.4 * std::sin(2 * kPi * 9 * double(i) / kRate));
    if (loop) {
        const size_t cycle = size_t(seconds * kRate), join = s.size() - cycle;
        for (size_t i = 0; i < join; ++i)
            s[i] = float(s[i] * double(i) / join + s[cycle + i] * (1.0 - double(i) / join));
        s.resize(cycle);
    }
    Finish(s, 0.7, loop);
    return s;
}

// A claw's swipe: a short rush of bright noise with a thud at its end.
Samples Swipe()
{
    Samples s = Make(0.3);
    AddNoise(s, 0, 0.22, 0.8, 12.0, 0.2);
    AddTone(s, 0.18, 0.12, 140, 70, 0.7, 25.0);
    Finish(s, 0.85, false);
    return s;
}

// A footfall or a blow: a low thump with a puff of dull noise; ring adds a metal clang.
Samples Thud(double seconds, double pitch, double ring)
{
    Samples s = Make(seconds);
    AddTone(s, 0, seconds, pitch, pitch * 0.5, 0.9, 12.0 / seconds);
    AddNoise(s, 0, seconds * 0.5, 0.5, 20.0 / seconds, 0.8);
    if (ring > 0) {
        AddTone(s, 0, seconds, 1230, 1210, ring, 5.0 / seconds);
        AddTone(s, 0, seconds, 1870, 1850, ring * 0.6, 7.0 / seconds);
    }
    Finish(s, 0.85, false);
    return s;
}

// A motor turning: a saw gliding from f0 to f1 under a buzz.
Samples Servo(double seconds, double f0, double f1)
{
    Samples s = Make(seconds);
    AddTone(s, 0, seconds, f0, f1, 0.5, 1.0 / seconds, true);
    AddTone(s, 0, seconds, f0 * 2.01, f1 * 2.01, 0.2, 1.0 / seconds);
    AddNoise(s, 0, seconds, 0.15, 1.0 / seconds, 0.3);
    Finish(s, 0.7, false);
    return s;
}

// A machine's end: a crackling burst of bright noise over a falling whine and a last clank.
Samples Breakdown()
{
    Samples s = Make(1.0);
    AddNoise(s, 0, 0.6, 0.7, 4.0, 0.1);
    AddTone(s, 0, 0.9, 900, 80, 0.6, 2.0, true);
    AddTone(s, 0.75, 0.25, 160, 90, 0.8, 18.0);
    AddTone(s, 0.75, 0.25, 1230, 1200, 0.3, 14.0);
    Finish(s, 0.85, false);
    return s;
}

// A jaw snapping shut: a short bright click and a crunch.
Samples Snap()
{
    Samples s = Make(0.18);
    AddTone(s, 0, 0.05, 2200, 1500, 0.8, 60.0);
    AddNoise(s, 0.03, 0.15, 0.6, 30.0, 0.4);
    Finish(s, 0.85, false);
    return s;
}

// A rising shimmer (a spell cast into a bolt): two close sines sweeping up.
Samples Shimmer()
{
    Samples s = Make(0.5);
    AddTone(s, 0, 0.5, 300, 1200, 0.5, 2.0);
    AddTone(s, 0, 0.5, 307, 1230, 0.5, 2.0);
    AddNoise(s, 0, 0.5, 0.1, 3.0, 0.1);
    Finish(s, 0.8, false);
    return s;
}

// Bubbling: a low wobbling growl with pops of dull noise.
Samples Gurgle(double seconds)
{
    Samples s = Growl(seconds, 55, 42, false);
    for (double t = 0.05; t < seconds - 0.1; t += 0.13)
        AddTone(s, t, 0.08, 260, 120, 0.35, 40.0);
    Finish(s, 0.8, false);
    return s;
}

// A shotgun's pump: two clacks.
Samples Pump()
{
    Samples s = Make(0.35);
    AddTone(s, 0, 0.06, 1500, 900, 0.7, 70.0);
    AddNoise(s, 0, 0.05, 0.4, 80.0, 0.1);
    AddTone(s, 0.2, 0.06, 1300, 800, 0.8, 70.0);
    AddNoise(s, 0.2, 0.05, 0.5, 80.0, 0.1);
    Finish(s, 0.8, false);
    return s;
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A looping track: bars of a chord progression, a bass note per beat, an arpeggio of eighths
// and, with drums, a kick and a hat. Every note ends inside its bar, so the end meets the start.
Samples Track(const std::vector<std::vector<int>>& chords, double bpm, int bars, bool drums)
{
    const double beat = 60.0 / bpm;
    Samples s = Make(beat * 4 * bars);
    for (int bar = 0; bar < bars; ++bar) {
        const std::vector<int>& chord = chords[bar % chords.size()];
        const double start = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            AddTone(s, start + b * beat, beat * 0.9, Note(chord[0] - 24), Note(chord[0] - 24), 0.35, 3.0, true);
            if (drums) {
                AddTone(s, start + b * beat, 0.25, 110, 45, 0.6, 14.0);        // kick
                AddNoise(s, start + (b + 0.5) * beat, 0.06, 0.15, 60.0, 0.0);   // hat
            }
        }
        for (int e = 0; e < 8; ++e) {
            const int n = chord[e % chord.size()] + (e >= 4 ? 12 : 0);
            AddTone(s, start + e * beat / 2, beat * 0.45, Note(n), Note(n), 0.2, 5.0);
        }
    }
    Finish(s, 0.8, true);
    return s;
}

bool WriteGame()
{
    namespace fs = std::filesystem;
    fs::create_directories("Data/Sounds");
    fs::create_directories("Data/Music");
    SeedRand(17);
    bool ok = true;
    ok &= Write("Data\\Sounds\\engine_low.wav", Engine(45, 15));
    ok &= Write("Data\\Sounds\\engine_med.wav", EngineStart(45, 105, 0.8));
    ok &= Write("Data\\Sounds\\engine_high.wav", Engine(105, 35));
    ok &= Write("Data\\Sounds\\gun_shot.wav", Shot(0.18, 900, 0.4));
    ok &= Write("Data\\Sounds\\cannon_shot.wav", Shot(0.5, 180, 0.8));
    ok &= Write("Data\\Sounds\\explosion.wav", Explosion(1.2));
    ok &= Write("Data\\Sounds\\explosion_big.wav", Explosion(2.2));
    ok &= Write("Data\\Sounds\\pickup.wav", Chime({Note(12), Note(19)}, 0.07, 0.35));
    ok &= Write("Data\\Sounds\\bonus.wav", Chime({Note(12), Note(16), Note(19), Note(24)}, 0.06, 0.4));
    ok &= Write("Data\\Sounds\\menu_click.wav", Click(0.03, 1800), 8);
    ok &= Write("Data\\Sounds\\menu_select.wav", Chime({Note(7), Note(14)}, 0.04, 0.12));
    ok &= Write("Data\\Sounds\\change_weapon.wav", Click(0.08, 600));
    ok &= Write("Data\\Sounds\\undo_weapon.wav", Click(0.08, 350));
    ok &= Write("Data\\Sounds\\fire_gun_flame.wav", Flame());
    ok &= Write("Data\\Sounds\\mute_pack.wav", Growl(1.0, 62, 62, true));
    ok &= Write("Data\\Sounds\\mute_growl.wav", Growl(0.6, 95, 70, false));
    ok &= Write("Data\\Sounds\\mute_death.wav", Growl(1.1, 120, 45, false));
    ok &= Write("Data\\Sounds\\claw_swipe.wav", Swipe());
    // the other creatures: steps, cries, blows, machine noises and the packs' loops
    ok &= Write("Data\\Sounds\\metal_stomp.wav", Thud(0.3, 90, 0.35));
    ok &= Write("Data\\Sounds\\tracks.wav", Engine(32, 11));
    ok &= Write("Data\\Sounds\\servo.wav", Servo(0.4, 180, 520));
    ok &= Write("Data\\Sounds\\breakdown.wav", Breakdown());
    ok &= Write("Data\\Sounds\\punch.wav", Thud(0.22, 120, 0));
    ok &= Write("Data\\Sounds\\punch_heavy.wav", Thud(0.35, 80, 0));
    ok &= Write("Data\\Sounds\\bite.wav", Snap());
    ok &= Write("Data\\Sounds\\cast.wav", Shimmer());
    ok &= Write("Data\\Sounds\\gurgle.wav", Gurgle(0.9));
    ok &= Write("Data\\Sounds\\burst.wav", Gurgle(0.4));
    ok &= Write("Data\\Sounds\\pump.wav", Pump());
    ok &= Write("Data\\Sounds\\shriek.wav", Growl(0.35, 820, 1250, false));
    ok &= Write("Data\\Sounds\\squeal.wav", Growl(0.5, 1300, 500, false));
    ok &= Write("Data\\Sounds\\scav_pack.wav", Growl(1.0, 520, 520, true));
    ok &= Write("Data\\Sounds\\roar.wav", Growl(1.2, 85, 55, false));
    ok &= Write("Data\\Sounds\\roar_death.wav", Growl(1.5, 95, 30, false));
    ok &= Write("Data\\Sounds\\howl.wav", Growl(1.0, 280, 540, false));
    ok &= Write("Data\\Sounds\\howl_death.wav", Growl(1.1, 520, 140, false));
    ok &= Write("Data\\Sounds\\hoot.wav", Growl(0.5, 240, 400, false));
    ok &= Write("Data\\Sounds\\hoot_death.wav", Growl(0.9, 380, 90, false));
    ok &= Write("Data\\Sounds\\grunt.wav", Growl(0.3, 135, 100, false));
    ok &= Write("Data\\Sounds\\cry.wav", Growl(0.4, 340, 270, false));
    ok &= Write("Data\\Sounds\\death_low.wav", Growl(0.9, 150, 60, false));
    ok &= Write("Data\\Sounds\\death_high.wav", Growl(0.9, 420, 150, false));
    ok &= Write("Data\\Sounds\\moan.wav", Growl(1.2, 110, 88, false));
    ok &= Write("Data\\Sounds\\moan_death.wav", Growl(1.3, 100, 40, false));
    ok &= Write("Data\\Sounds\\zombie_pack.wav", Growl(2.0, 72, 72, true));
    ok &= Write("Data\\Sounds\\gunmute_pack.wav", Growl(1.0, 80, 80, true));
    Samples super = Make(1.5);
    AddTone(super, 0, 1.5, 120, 1600, 0.6, 1.0, true);
    AddNoise(super, 0, 1.5, 0.4, 1.5, 0.9);
    Finish(super, 0.9, false);
    ok &= Write("Data\\Sounds\\super.wav", super);
    // The weapons' own launch sounds (named by Data\weapons.dat): a rocket's rushing start, the
    // plasma gun's falling zap and the gauss gun's crack with its ringing rail.
    Samples rocket = Make(0.7);
    AddNoise(rocket, 0, 0.7, 0.9, 4.0, 0.9);
    AddTone(rocket, 0, 0.7, 90, 240, 0.4, 3.0, true);
    Finish(rocket, 0.9, false);
    ok &= Write("Data\\Sounds\\rocket_launch.wav", rocket);
    Samples plasma = Make(0.45);
    AddTone(plasma, 0, 0.45, 1400, 220, 0.7, 6.0);
    AddTone(plasma, 0, 0.45, 700, 110, 0.3, 6.0, true);
    Finish(plasma, 0.85, false);
    ok &= Write("Data\\Sounds\\plasma_shot.wav", plasma);
    Samples gauss = Shot(0.6, 2400, 0.5);
    AddTone(gauss, 0.02, 0.55, 3200, 3000, 0.25, 5.0);
    Finish(gauss, 0.9, false);
    ok &= Write("Data\\Sounds\\gauss_shot.wav", gauss);
    // A calm minor progression for the menus, a driving one for the levels.
    ok &= Write("Data\\Music\\menu.wav", Track({{0, 3, 7}, {-4, 0, 3}, {-7, -4, 0}, {-5, -1, 2}}, 90, 8, false));
    ok &= Write("Data\\Music\\level.wav", Track({{-3, 0, 4}, {-3, 0, 4}, {-7, -3, 0}, {-5, -2, 2}}, 132, 12, true));
    // A dropped mine's click ("mine_click" of the sound table) for the scripts to play at a
    // drop: the mine's own launch plays no sound.
    ok &= Write("Data\\Sounds\\mine_click.wav", Click(0.05, 1300));
    return ok;
}

// ---- the intro's sound track ------------------------------------------------------------------

constexpr double kIntroSeconds = 5.0;

double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Where the intro's jeep is across the picture, 0 (left edge) to 1 (right edge): it crosses
// between 0.4 s and 3.6 s, as tools/videogen draws it (from 60 pixels left of the 320-pixel
// picture to 60 right of it).
double JeepAcross(double t) { return (-60.0 + 440.0 * Smooth(0.4, 3.6, t)) / 320.0; }

// The jeep's engine: a throbbing saw whose pitch falls as it passes, loudest in the middle.
void AddPassingEngine(Samples& s)
{
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate, across = JeepAcross(t);
        const double f = 78.0 - 14.0 * std::tanh((across - 0.5) * 4.0);
        phase += 2 * kPi * f / kRate;
        const double saw = 2.0 * std::fmod(phase / (2 * kPi), 1.0) - 1.0;
        const double near = std::clamp(1.0 - std::fabs(across - 0.5) * 1.4, 0.15, 1.0);
        const double throb = 0.75 + 0.25 * std::sin(2 * kPi * 21.0 * t);
        s[i] += float(0.55 * near * throb * (saw + 0.4 * std::sin(2.0 * phase)));
    }
}

// Five seconds under the intro's pictures: a dawn wind; a minor pad swelling as the sun rises;
// the jeep crossing from left to right, panned with it; a chord and a low boom as the title
// comes up at 2.8 s; all faded in and out with the picture.
bool WriteIntroTrack(const std::string& path)
{
    SeedRand(31);
    Samples wind = Make(kIntroSeconds), pad = Make(kIntroSeconds), title = Make(kIntroSeconds);
    Samples engine = Make(kIntroSeconds);
    AddNoise(wind, 0, kIntroSeconds, 0.35, 0, 0.97);
    for (double note : {Note(-12), Note(-9), Note(-5), Note(0)})
        AddTone(pad, 0, kIntroSeconds, note, note, 0.12, 0);
    AddPassingEngine(engine);
    for (double note : {Note(0), Note(3), Note(7), Note(12)})
        AddTone(title, 2.8, 2.2, note, note, 0.22, 1.1);
    AddTone(title, 2.8, 1.5, 62, 40, 0.7, 2.5);
    Samples stereo(wind.size() * 2);
    for (size_t i = 0; i < wind.size(); ++i) {
        const double t = double(i) / kRate;
        const double pan = std::clamp(JeepAcross(t), 0.0, 1.0) * kPi / 2;
        const double gust = 0.7 + 0.3 * std::sin(2 * kPi * 0.6 * t);
        const double common = wind[i] * gust + pad[i] * Smooth(0.0, 4.0, t) + title[i];
        const double fade = Smooth(0.0, 0.6, t) * (1.0 - Smooth(kIntroSeconds - 0.6, kIntroSeconds, t));
        stereo[2 * i] = float((common + engine[i] * std::cos(pan)) * fade);
        stereo[2 * i + 1] = float((common + engine[i] * std::sin(pan)) * fade);
    }
    Finish(stereo, 0.8, true);                   // faded already
    return Write(path, stereo, 16, 2);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Small seeds: the shapes the readers must take, each a few dozen bytes.
bool WriteCorpus()
{
    namespace fs = std::filesystem;
    fs::create_directories("wav_reader");
    fs::create_directories("sounds_dat");
    SeedRand(5);
    Samples tiny = Make(0.002);
    AddTone(tiny, 0, 0.002, 1000, 1000, 0.5, 0);
    bool ok = Write("wav_reader\\pcm16.wav", tiny) && Write("wav_reader\\pcm8.wav", tiny, 8);
    // Hand-laid variants: extra chunks around the format, and a format with extra bytes.
    std::string fmt = std::string("\x01\x00\x01\x00\x22\x56\x00\x00\x44\xAC\x00\x00\x02\x00\x10\x00", 16);
    auto chunk = [](const std::string& id, const std::string& body) {
        std::string out = id;
        for (int i = 0; i < 4; ++i)
            out.push_back(char(body.size() >> (8 * i)));
        return out + body + (body.size() & 1 ? std::string(1, '\0') : "");
    };
    auto riff = [](const std::string& body) {
        std::string out = "RIFF";
        for (int i = 0; i < 4; ++i)
            out.push_back(char((body.size() + 4) >> (8 * i)));
        return out + "WAVE" + body;
    };
    WriteFile("wav_reader/chunks.wav", riff(chunk("LIST", "abc") + chunk("data", "\x01\x02\x03\x04") + chunk("fmt ", fmt)));
    std::string adpcm = fmt;
    adpcm[0] = 2;
    WriteFile("wav_reader/extra.wav", riff(chunk("fmt ", adpcm + std::string("\x02\x00xy", 4)) + chunk("data", "ab")));
    WriteFile("sounds_dat/plain.dat", "// sounds\nhum;hum.wav\nbang;bang.wav;3d\n");
    WriteFile("sounds_dat/quoted.dat", "\"a;b\";\"c d.wav\";3D;x\n/* off\nz;z.wav\n*/\n[section]\n;;\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const bool corpus = argc == 3 && std::string(argv[1]) == "--corpus";
    const bool intro = argc == 3 && std::string(argv[1]) == "--intro";
    if (argc != 2 && !corpus && !intro) {
        std::fprintf(stderr, "usage: korsavia_soundgen <game folder> | --intro <file.wav> | --corpus <folder>\n");
        return 2;
    }
    // Files are written by game paths, relative to the working folder.
    const std::filesystem::path target = argv[argc - 1];
    const std::string folder = !intro ? target.string() : target.has_parent_path() ? target.parent_path().string() : ".";
    std::filesystem::create_directories(folder);
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "soundgen: cannot enter %s\n", folder.c_str());
        return 1;
    }
    if (intro)
        return WriteIntroTrack(target.filename().string()) ? 0 : 1;
    return (corpus ? WriteCorpus() : WriteGame()) ? 0 : 1;
}
