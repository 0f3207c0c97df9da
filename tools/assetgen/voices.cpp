/*
 * Each line is synthesised to raw samples, then trimmed, levelled, faded, padded and encoded as
 * one MP3. The synthesiser stage runs under a mutex in strict language order, because the engine,
 * the sample sink and the turn counter are shared by all threads. Finishing and encoding touch
 * only local data, so they run after the lock is released, in parallel. A separate check compares
 * the drawn pieces with the voice keys and writes nothing.
 */
#include "voices.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "art.h"
#include "content/level_table.h"
#include "content/voice_lines.h"
#include "shapes.h"
#include "sounds.h"

namespace assetgen {
namespace {

// A gentle, slower voice for small children: a little higher and clearly apart word by word.
constexpr int kRate = 130;   // words a minute; the synthesiser's normal is 175
constexpr int kPitch = 58;   // 0 … 100, normal 50
constexpr const char* kVariant = "+f3";
// Ceiling for the largest absolute sample, with full scale at 1. It overrides the loudness target.
constexpr double kPeakLimit = 0.89;
constexpr double kMinSeconds = 0.35;  // a one-word line ("Ja!") is padded to this

// The synthesiser keeps one global state, and what it says depends a little on what it said
// before: the languages take it in a fixed turn, so the pack comes out the same every time.
std::mutex synthMutex;
std::condition_variable synthTurnChanged;
int synthTurn = 0;  // the language whose turn it is

std::vector<short>* filling = nullptr;  // where the call-back puts samples, under synthMutex

// Runs inside espeak_Synth, possibly several times per text, so it appends. A null wav marks the
// end of synthesis; returning 0 tells the engine to go on.
int onSamples(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0) filling->insert(filling->end(), wav, wav + count);
    return 0;
}

void startSynth() {
    static std::once_flag once;
    // If the lambda throws, the flag stays unset and the next language's call tries the start
    // again.
    std::call_once(once, [] {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate != kVoiceRate) throw std::runtime_error("the speech synthesiser did not start (rate " + std::to_string(rate) + ")");
        espeak_SetSynthCallback(onSamples);
    });
}

std::vector<short> speak(const std::string& text) {
    std::vector<short> out;
    filling = &out;
    // In synchronous mode this returns only after the last call-back, so pointing `filling` at a
    // local vector is enough. The size counts the terminating zero byte.
    const espeak_ERROR e = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    filling = nullptr;
    if (e != EE_OK) throw std::runtime_error("the speech synthesiser failed on \"" + text + "\"");
    if (out.empty()) throw std::runtime_error("no sound for \"" + text + "\"");
    return out;
}

// Trimmed to the voice with a short margin, at one loudness, faded at both ends.
std::vector<int16_t> finishLine(const std::vector<short>& raw) {
    std::vector<double> s(raw.begin(), raw.end());
    for (double& v : s) v /= 32768.0;
    const double threshold = 0.01;
    auto first = std::find_if(s.begin(), s.end(), [&](double v) { return std::abs(v) > threshold; });
    auto last = std::find_if(s.rbegin(), s.rend(), [&](double v) { return std::abs(v) > threshold; });
    if (first == s.end()) throw std::runtime_error("a silent line");
    // At 22050 Hz this keeps 661 samples before the first loud one and 1764 after the last; both
    // ends are clamped to the recording.
    const size_t lead = size_t(0.03 * kVoiceRate), tail = size_t(0.08 * kVoiceRate);
    const size_t from = size_t(std::max<ptrdiff_t>(0, (first - s.begin()) - ptrdiff_t(lead)));
    // `last` is a reverse iterator, so rend() - last is the index just past the last loud sample.
    const size_t to = std::min(s.size(), size_t(s.rend() - last) + tail);
    s = std::vector<double>(s.begin() + ptrdiff_t(from), s.begin() + ptrdiff_t(to));

    // Loudness as the RMS of the 10 ms windows that carry voice, so pauses do not count.
    const size_t window = kVoiceRate / 100;
    double sum = 0;
    size_t counted = 0;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double w = 0;
        for (size_t i = at; i < at + window; ++i) w += s[i] * s[i];
        if (std::sqrt(w / double(window)) < 0.01) continue;
        sum += w;
        counted += window;
    }
    // Also prevents a division by zero below. A lone click of 0.1 passes the threshold above, but
    // its 220-sample window has an RMS of about 0.007, so nothing is counted.
    if (!counted) throw std::runtime_error("a line with no voiced part");
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    // The smaller gain wins. With RMS 0.07 and peak 0.5, loudness asks for 2.0 but the peak allows
    // only 1.78, so that line stays a little quieter.
    const double gain = std::min(kVoiceLoudness / std::sqrt(sum / double(counted)), kPeakLimit / peak);
    for (double& v : s) v *= gain;

    const size_t in = size_t(0.005 * kVoiceRate), out = size_t(0.02 * kVoiceRate);
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(in));
    for (size_t i = 0; i < out && i < s.size(); ++i)
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(out));
    // Padding comes after the fades, so the silence joins a sample already at zero. The minimum is
    // 7717 samples; longer lines keep their length.
    s.resize(std::max(s.size(), size_t(kMinSeconds * kVoiceRate)), 0.0);

    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767));
    return pcm;
}

}  // namespace

void writeVoices(const std::filesystem::path& packRoot, int language) {
    const content::Language& lang = content::kLanguages[size_t(language)];
    const std::span<const content::VoiceLine> lines = content::voiceLines();
    std::vector<std::vector<short>> raw;
    {
        std::unique_lock lock(synthMutex);
        // Turns count up from 0 and never go back, so a second call for the same language would
        // wait forever.
        synthTurnChanged.wait(lock, [&] { return synthTurn == language; });
        // Passes the turn on even when synthesis throws, so later languages are not left waiting.
        // Declared after the lock, it is destroyed first, and the counter changes while the mutex
        // is still held.
        struct NextTurn {
            ~NextTurn() {
                ++synthTurn;
                synthTurnChanged.notify_all();
            }
        } next;
        startSynth();
        const std::string voice = std::string(lang.synthVoice) + kVariant;
        if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) throw std::runtime_error("no synthesiser voice " + voice);
        espeak_SetParameter(espeakRATE, kRate, 0);
        espeak_SetParameter(espeakPITCH, kPitch, 0);
        // Keeps raw[i] matched to lines[i], which the encoding loop relies on.
        for (const content::VoiceLine& line : lines) raw.push_back(speak(std::string(line.text[size_t(language)])));
    }
    const std::filesystem::path folder = packRoot / "voice" / std::string(lang.code);
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < lines.size(); ++i)
        writeMp3(folder / (std::string(lines[i].key) + ".mp3"), finishLine(raw[i]), kVoiceRate, kVoiceKbps);
}

void checkPieceVoiceKeys() {
    for (const content::LevelRecord& level : content::allLevels()) {
        const auto& art = levelPieces(level.number);
        for (int k = 1; k <= level.pieceCount; ++k) {
            // Pieces are numbered from 1 but stored from 0. Spaces are dropped from the joined
            // name, so a colour "light blue" would give a key starting "lightblue_".
            std::string drawn = std::string(colourName(art[size_t(k - 1)].color)) + "_" + shapeName(art[size_t(k - 1)].kind);
            drawn.erase(std::remove(drawn.begin(), drawn.end(), ' '), drawn.end());
            const std::string_view named = content::pieceVoiceKey(level.number, k);
            if (drawn != named)
                throw std::logic_error("level " + std::to_string(level.number) + " shape " + std::to_string(k) + " is drawn as " +
                                       drawn + " but named " + std::string(named));
            // Each piece needs two recorded lines, its name and its hint; the message gives the
            // name key in both cases.
            if (!content::findVoiceLine(named) || !content::findVoiceLine(content::hintVoiceKey(level.number, k)))
                throw std::logic_error("no voice line for " + std::string(named));
        }
    }
}

}  // namespace assetgen
