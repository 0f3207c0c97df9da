#pragma once
// What the game says, by key, in each language: plain data like the level table. The asset
// generator speaks every line into voice/LANG/KEY.mp3; the screens name lines by key only.
// Each line is a whole phrase, so articles, gender and agreement come out right per language.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace content {

struct Language {
    std::string_view code;       // folder name under voice/, and what a locale starts with
    std::string_view ownName;    // shown on the parents' Language row
    std::string_view synthVoice; // the synthesiser's voice for it
};

inline constexpr int kLanguageCount = 8;
inline constexpr std::array<Language, kLanguageCount> kLanguages{{
    {"en", "English", "en"},
    {"de", "Deutsch", "de"},
    {"fr", "Français", "fr"},
    {"es", "Español", "es"},
    {"it", "Italiano", "it"},
    {"pt", "Português", "pt-br"},
    {"nl", "Nederlands", "nl"},
    {"pl", "Polski", "pl"},
}};

struct VoiceLine {
    std::string_view key;
    std::array<std::string_view, kLanguageCount> text;  // in kLanguages order
};

// Every line, pieces first. Keys are unique and make plain file names.
std::span<const VoiceLine> voiceLines();
const VoiceLine* findVoiceLine(std::string_view key);

// The index in kLanguages of a code such as "de"; nothing for a language we do not speak.
std::optional<int> languageIndex(std::string_view code);

// The language of a locale name ("de_DE.UTF-8", "pt-BR", "fr"), or nothing for "C", "POSIX"
// and languages we do not speak.
std::optional<int> languageOfLocale(std::string_view locale);

// The first language we speak in a list of candidates in order of preference, each a locale
// name or a colon list of them (LANGUAGE, then the locale; or the browser's languages).
// English when none is ours. Empty, "C" and "POSIX" entries ask for no language.
int preferredLanguage(std::span<const std::string> candidates);

// Voice keys of what piece shape K (1-based) of level N shows: "red_circle"; its hint's
// question: "where_circle".
std::string_view pieceVoiceKey(int level, int shape);
std::string hintVoiceKey(int level, int shape);

inline constexpr int kPraiseCount = 4;
std::string praiseVoiceKey(int turn);  // "praise1" … in turn, from turn 0 on
inline constexpr std::string_view kFinishedLine = "finished";
inline constexpr std::string_view kHowToPlayLine = "how_to_play";
inline constexpr std::string_view kPickPictureLine = "pick_picture";
inline constexpr std::string_view kLetsPlayLine = "lets_play";

// "voice/de/red_circle.mp3": the pack's file for `key` in language `language`.
std::string voiceFile(int language, std::string_view key);

}  // namespace content
