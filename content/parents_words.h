#pragma once
// The parents' screen and gate in words, by key, in each language: plain data like the voice
// lines. The asset generator draws every picture once per language; English keeps the plain
// picture name and the others add their code ("parentsTitle_de.png").

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "content/voice_lines.h"

namespace content {

struct ParentsWords {
    std::string_view key;  // "title", "row.NAME", "choice.WORD", "gate.prompt", "sum.WORD", "save.NAME"
    std::array<std::string_view, kLanguageCount> text;  // in kLanguages order
};

// The picture `file` ("x.png") in language `language` (an index in kLanguages): English is the
// plain name, so the English screen is the same picture for picture as before languages.
inline std::string localizedPicture(std::string_view file, int language) {
    std::string out(file);
    if (language <= 0 || language >= kLanguageCount) return out;
    const size_t dot = out.rfind('.');
    return out.insert(dot == std::string::npos ? out.size() : dot, "_" + std::string(kLanguages[size_t(language)].code));
}

// Every key's words; the rows' keys follow the screen's rows table, the sentences the settings
// store's (both checked when the pictures are drawn).
std::span<const ParentsWords> parentsWords();

// The words of `key` in `language`; nullptr for a key the table lacks.
const std::string_view* findParentsWords(std::string_view key, int language);

// The words in `language` of a line whose English is `english` (a save problem's sentence);
// nullptr when the table lacks it.
const std::string_view* translateEnglish(std::string_view english, int language);

}  // namespace content
