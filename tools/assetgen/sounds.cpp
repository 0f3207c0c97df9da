/*
 * Computes the sound effects sample by sample and writes them as WAV or MP3. Each synth function
 * starts from a fixed length of silence and mixes tones into it with addTone, whose pitch and
 * loudness are functions of the time since the tone began. The table in soundDefs ties a file name
 * to a synth function and a peak level. writeSound then runs the chain: synthesise, normalise and
 * fade in finish, convert to 16-bit samples, and write in the format the extension asks for.
 * Because finish rescales the whole sound, gains inside a synth function matter only relative to
 * each other.
 */
#include "sounds.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "canvas.h"

namespace assetgen {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The rate as a double, so that i / kRate gives fractions of a second and not an integer division.
constexpr double kRate = kSampleRate;

std::vector<float> silence(double seconds) { return std::vector<float>(size_t(seconds * kRate), 0.0f); }

// A sine partial whose phase follows a changing frequency, added in with an envelope.
template <class Freq, class Env>
void addTone(std::vector<float>& out, double start, double length, Freq freq, Env env, double gain = 1) {
    // The phase is summed step by step instead of computed as frequency times time, so the wave
    // stays unbroken while the pitch moves. At 1100 Hz each sample adds about 0.157 radians.
    double phase = 0;
    const size_t first = size_t(start * kRate), count = size_t(length * kRate);
    // The buffer never grows: whatever part of a tone runs past its end is dropped.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = i / kRate;
        phase += kTwoPi * freq(t) / kRate;
        out[first + i] += float(gain * env(t) * std::sin(phase));
    }
}

// Full level at once, then down to about 37% after each tau seconds.
auto decay(double tau) {
    return [tau](double t) { return std::exp(-t / tau); };
}

// Short attack so a note never starts with a jump.
auto struck(double attack, double tau) {
    // The rise and the decay run together, so the top stays a little below 1: with attack 0.03 and
    // tau 0.12 it is exp(-0.25), about 0.78.
    return [=](double t) { return std::min(1.0, t / attack) * std::exp(-t / tau); };
}

// The upper partials are not whole multiples of f, which gives the metallic ring, and they die
// away two and four times faster, leaving a purer tone. Each partial lasts at least six of its own
// time constants, so it is down to about 0.25% when it is cut.
void bell(std::vector<float>& out, double start, double f, double gain, double tau) {
    addTone(out, start, tau * 6, [f](double) { return f; }, struck(0.004, tau), gain);
    addTone(out, start, tau * 3, [f](double) { return f * 2.76; }, struck(0.004, tau / 2), gain * 0.25);
    addTone(out, start, tau * 2, [f](double) { return f * 5.4; }, struck(0.003, tau / 4), gain * 0.08);
}

// Soft clicks: a damped pair of partials, more "tock" than "tick".
std::vector<float> click(double f, double seconds) {
    auto s = silence(seconds);
    // The pitch sinks 15% in the first 0.1 seconds, for instance from 1100 to 935 Hz.
    addTone(s, 0, seconds, [f](double t) { return f * (1 - 0.15 * t / 0.1); }, struck(0.002, 0.018));
    addTone(s, 0, seconds, [f](double) { return f * 2.2; }, struck(0.001, 0.008), 0.35);
    return s;
}

std::vector<float> playClick() { return click(1100, 0.14); }
std::vector<float> navClick() { return click(700, 0.14); }
std::vector<float> levelClick() { return click(880, 0.12); }

std::vector<float> bloop() {
    auto s = silence(0.24);
    // Climbs from 260 to 754 Hz (2.9 times) in 0.16 seconds, then holds that pitch while the
    // envelope runs out.
    addTone(s, 0, 0.24, [](double t) { return 260 * std::pow(2.9, std::min(t / 0.16, 1.0)); },
            [](double t) { return std::min(1.0, t / 0.012) * std::pow(std::max(0.0, 1 - t / 0.24), 1.5); });
    addTone(s, 0, 0.24, [](double t) { return 520 * std::pow(2.9, std::min(t / 0.16, 1.0)); }, decay(0.05), 0.15);
    return s;
}

std::vector<float> chime() {
    auto s = silence(1.1);
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    // Notes enter 70 ms apart and ring over one another, the last one louder. Their tails outlast
    // the 1.1 second buffer, so the end is cut there and smoothed by the fade in finish.
    for (int i = 0; i < 4; ++i) bell(s, 0.07 * i, notes[i], i == 3 ? 0.8 : 0.6, 0.22);
    return s;
}

std::vector<float> boing() {
    auto s = silence(0.7);
    // A loose spring: a low note whose pitch wobbles and settles, with no bright partials.
    auto f = [](double t) { return 165 + 55 * std::exp(-t * 5) * std::sin(kTwoPi * 7 * t); };
    auto env = [](double t) { return std::min(1.0, t / 0.02) * std::exp(-t / 0.25); };
    addTone(s, 0, 0.7, f, env);
    // The same wobble an octave higher, taken from f itself so that both tones move together.
    addTone(s, 0, 0.7, [&](double t) { return 2 * f(t); }, env, 0.12);
    return s;
}

// The gentle miss: a short, low slide downwards, no wobble, nothing that sounds like "no".
std::vector<float> softSlide() {
    auto s = silence(0.35);
    addTone(s, 0, 0.35, [](double t) { return 330 - 120 * t; }, struck(0.03, 0.12));
    return s;
}

std::vector<float> fanfare() {
    auto s = silence(2.6);
    // Warm horn: a few soft harmonics, a gentle vibrato on the held chord.
    auto horn = [&](double start, double f, double length, double gain, bool vibrato) {
        auto env = [=](double t) {
            const double rise = std::min(1.0, t / 0.02);
            // Stays at 1 until the last 0.12 seconds, then falls in a straight line to 0 at the
            // note's end.
            const double fall = std::clamp((length - t) / 0.12, 0.0, 1.0);
            return rise * fall * (0.75 + 0.25 * std::exp(-t / 0.08));
        };
        for (int h = 1; h <= 4; ++h) {
            // Higher harmonics weaken quickly: gain is divided by 1, 3.4, 7.4 and 13.
            const double amp = gain / (h * h * 0.8 + 0.2);
            addTone(s, start, length, [=](double t) { return h * f * (vibrato ? 1 + 0.006 * std::sin(kTwoPi * 5 * t) : 1); },
                    env, amp);
        }
    };
    const double lead[] = {784.0, 1046.5, 1318.5, 1568.0};
    // Played an octave below the listed pitches. Each note lasts 0.15 seconds of its 0.16 second
    // step, and the last ends at 0.63, before the chord enters at 0.7.
    for (int i = 0; i < 4; ++i) horn(0.16 * i, lead[i] / 2, 0.15, 0.5, false);
    for (double f : {523.25, 659.25, 783.99, 1046.5}) horn(0.7, f, 1.8, 0.3, true);
    for (int i = 0; i < 5; ++i) bell(s, 0.7 + 0.18 * i, 2093.0 * (i % 2 ? 1.25 : 1), 0.12, 0.18);
    return s;
}

std::vector<float> pop() {
    auto s = silence(0.16);
    Rng rng("pop.mp3");
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / kRate;
        // Each step moves only 35% of the way to a new random value, which dulls the hiss.
        low += 0.35 * (rng.range(-1, 1) - low);  // softened noise
        s[i] += float(0.6 * low * std::min(1.0, t / 0.001) * std::exp(-t / 0.012));
    }
    addTone(s, 0, 0.16, [](double t) { return 150 + 650 * std::exp(-t / 0.025); }, struck(0.001, 0.035));
    return s;
}

void finish(std::vector<float>& s, float peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::abs(v));
    // All-zero samples would make the scaling below divide by zero.
    if (top <= 0) throw std::logic_error("a silent sound");
    for (float& v : s) v *= peak / top;
    // Raised-cosine fades: no sound may start or stop with a jump.
    const size_t in = size_t(0.005 * kRate), out = size_t(0.02 * kRate);
    for (size_t i = 0; i < in; ++i) s[i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * i / in));
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * i / out));
}

std::vector<int16_t> toPcm(const std::vector<float>& s) {
    std::vector<int16_t> pcm(s.size());
    // Clamped first, because a value beyond 16 bits would not survive the cast. A peak of 0.85
    // becomes 27852.
    for (size_t i = 0; i < s.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767));
    return pcm;
}

// Writes the bytes in the machine's own order. WAV fields are little-endian, so this relies on a
// little-endian host, as do the samples.
void put32(std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); }
void put16(std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); }

void writeWav(const std::filesystem::path& path, const std::vector<int16_t>& pcm) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, kSampleRate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // mono 16-bit and must change together.
    put32(f, kSampleRate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

const std::vector<SoundDef>& soundDefs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SoundDef> defs = {
        {"play_btn_click.mp3", playClick, 0.85f},
        {"nextPreviousBtnClick.mp3", navClick, 0.85f},
        {"levelButtonClick.wav", levelClick, 0.85f},
        {"pickShape.mp3", bloop, 0.85f},
        {"rightShape.mp3", chime, 0.85f},
        {"wrongShape.mp3", boing, 0.75f},  // kept a little softer: a miss is no drama
        {"level_comp.mp3", fanfare, 0.85f},
        {"pop.mp3", pop, 0.85f},
        {"softReturn.mp3", softSlide, 0.5f},
    };
    return defs;
}

void writeMp3(const std::filesystem::path& path, const std::vector<int16_t>& pcm, int rate, int kbps) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 1);  // the Info frame lets decoders drop the encoder's delay
    if (lame_init_params(lame) < 0) throw std::runtime_error("LAME refused its settings");
    // LAME's worst case is 1.25 times the samples plus 7200 bytes; the second 7200 leaves room for
    // the flush.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 * 2);
    int used = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), mp3.data(), int(mp3.size()));
    if (used < 0) throw std::runtime_error("LAME failed on " + path.string());
    const int tail = lame_encode_flush(lame, mp3.data() + used, int(mp3.size()) - used);
    if (tail < 0) throw std::runtime_error("LAME failed to flush " + path.string());
    used += tail;
    std::vector<unsigned char> tag(4096);
    // The Info frame can be filled in only after the flush, when the totals are known, and must be
    // fetched before the encoder is closed. LAME keeps a blank frame for it at the start of the
    // stream, so it is copied over those bytes, not inserted.
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    lame_close(lame);
    if (tagSize > size_t(used)) throw std::runtime_error("no room for the Info frame");
    std::copy_n(tag.begin(), tagSize, mp3.begin());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(mp3.data()), used);
    if (!f) throw std::runtime_error("cannot write " + path.string());
}


void writeSound(const SoundDef& def, const std::filesystem::path& folder) {
    std::vector<float> samples = def.synth();
    finish(samples, def.peak);
    const std::filesystem::path path = folder / def.fileName;
    // Only ".wav" gives plain PCM; any other extension is encoded as MP3.
    if (path.extension() == ".wav")
        writeWav(path, toPcm(samples));
    else
        writeMp3(path, toPcm(samples));
}

}  // namespace assetgen
