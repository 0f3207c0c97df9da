#pragma once
// The spoken lines: content's voice table through the speech synthesiser, trimmed, brought to
// one loudness and encoded, into voice/LANG/KEY.mp3.

#include <filesystem>

namespace assetgen {

inline constexpr int kVoiceRate = 22050;   // the synthesiser's own rate; speech needs no more
inline constexpr int kVoiceKbps = 40;
inline constexpr double kVoiceLoudness = 0.14;  // gated RMS every line is brought to (-17 dBFS)

// Writes every line of language `language` (an index in content::kLanguages) into
// `packRoot`/voice/CODE/. Called once per language in one run, from any threads: each waits
// for the languages before it at the synthesiser, and encodes beside the others. A thread
// must not wait for language N while holding no path to N - 1 (start them in order).
void writeVoices(const std::filesystem::path& packRoot, int language);

// Throws when a level's pieces as drawn (shape and colour) differ from the voice keys the
// game names them by, so a redrawn piece can never be called by its old name.
void checkPieceVoiceKeys();

}  // namespace assetgen
