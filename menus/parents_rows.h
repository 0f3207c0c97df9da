#pragma once
// The rows of the parents' screen, top to bottom, as data. The screen lays them out a page
// at a time and the asset generator draws each row's pictures from the same table, so a new
// option is one more line in kParentsRows (and its key and effect in play_rules).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/play_rules.h"

namespace game {

enum class RowKind {
    Toggle,  // stored 0 or 1; a touch flips it; pictures parentsRow_NAME_on / _off
    Choice,  // stored 0 … n-1; a touch moves on and wraps; pictures parentsRow_NAME_WORD
    Afresh,  // Start afresh: held to clear every star, then offers them back
};

struct ParentsRowDef {
    std::string_view name;  // picture stem, and how tests and code find the row
    std::string_view icon;  // an icon the asset generator draws (parents_art.cpp)
    std::string_view line;  // the words on the row
    RowKind kind = RowKind::Toggle;
    std::string_view key{};  // the stored option (Toggle, Choice)
    std::array<std::string_view, 10> choices{};  // Choice: one word per stored value, in order
    bool graded = false;         // Choice: green, amber … grey, from most to none
    bool engineOption = false;   // the engine holds it (view fit, volume): reapplied on a change

    size_t choiceCount() const {
        size_t n = 0;
        while (n < choices.size() && !choices[n].empty()) ++n;
        return n;
    }
};

inline constexpr std::array kParentsRows{
    ParentsRowDef{.name = "gentle", .icon = "gentle", .line = "Gentle drops: snap from close by, glide home",
                  .key = option_key::kGentleDrops},
    ParentsRowDef{.name = "hints", .icon = "hints", .line = "Hints: after 10 s idle, show the next piece",
                  .key = option_key::kHints},
    ParentsRowDef{.name = "shape", .icon = "shape", .line = "Keep shapes round on wide screens",
                  .key = option_key::kKeepShape, .engineOption = true},
    ParentsRowDef{.name = "lock", .icon = "lock", .line = "Child lock: hold Back 2 s to leave",
                  .key = option_key::kChildLock},
    ParentsRowDef{.name = "short", .icon = "short", .line = "Short celebration: Next after 5 s",
                  .key = option_key::kShortCelebration},
    ParentsRowDef{.name = "volume", .icon = "volume", .line = "Sound effects (touch to change)",
                  .kind = RowKind::Choice, .key = option_key::kVolume, .choices = {"full", "quiet", "off"},
                  .graded = true, .engineOption = true},
    ParentsRowDef{.name = "afresh", .icon = "afresh", .line = "Start afresh: hold 3 s to clear every star",
                  .kind = RowKind::Afresh},
    ParentsRowDef{.name = "voice", .icon = "voice", .line = "Voice: names each shape, praises, guides",
                  .key = option_key::kVoice},
    // 0: the device's language; then content::kLanguages in order, each drawn by its own name.
    ParentsRowDef{.name = "language", .icon = "language", .line = "Language of the voice and this screen",
                  .kind = RowKind::Choice, .key = option_key::kLanguage,
                  .choices = {"device", "en", "de", "fr", "es", "it", "pt", "nl", "pl"}},
    ParentsRowDef{.name = "switch", .icon = "switch", .line = "Play with keys or a switch",
                  .kind = RowKind::Choice, .key = option_key::kSwitchPlay, .choices = {"off", "keys", "switch"}},
    ParentsRowDef{.name = "speed", .icon = "speed", .line = "Switch: the highlight steps by itself",
                  .kind = RowKind::Choice, .key = option_key::kSwitchSpeed, .choices = {"medium", "slow", "fast"}},
    ParentsRowDef{.name = "lefthand", .icon = "lefthand", .line = "Left hand: shapes wait at the right",
                  .key = option_key::kLeftHand},
    ParentsRowDef{.name = "calm", .icon = "calm", .line = "Calm screen: no rocking, a soft glow",
                  .key = option_key::kCalm},
    // Stored as "no rest", so the default (absent) is on.
    ParentsRowDef{.name = "rest", .icon = "rest", .line = "Rest after 3 minutes without play",
                  .kind = RowKind::Choice, .key = option_key::kNoRest, .choices = {"on", "off"},
                  .engineOption = true},
};

// Seven rows fill a page; more go on further pages behind the page arrow.
inline constexpr size_t kRowsPerPage = 7;
inline constexpr size_t kParentsPages = (kParentsRows.size() + kRowsPerPage - 1) / kRowsPerPage;

// Index of the row called `name`; kParentsRows.size() when there is none.
constexpr size_t parentsRowIndex(std::string_view name) {
    for (size_t i = 0; i < kParentsRows.size(); ++i)
        if (kParentsRows[i].name == name) return i;
    return kParentsRows.size();
}

// The stored value a row shows: Toggle 0 or 1, Choice 0 … n-1; anything else reads as 0.
inline int parentsRowValue(const core::SettingsStore& settings, const ParentsRowDef& row) {
    if (row.key.empty()) return 0;
    const int v = settings.getInt(row.key);
    if (row.kind == RowKind::Toggle) return v == 1 ? 1 : 0;
    return v >= 0 && size_t(v) < row.choiceCount() ? v : 0;
}

// The picture of a Toggle or Choice row showing `value`.
inline std::string parentsRowPicture(const ParentsRowDef& row, int value) {
    std::string file = "parentsRow_" + std::string(row.name) + "_";
    if (row.kind == RowKind::Toggle) file += value ? "on" : "off";
    else file += row.choices[size_t(value)];
    return file + ".png";
}

// The page arrow on page `page` (0-based): it leads to the next page, from the last to the first.
inline std::string parentsPagePicture(size_t page) { return "parentsPage" + std::to_string(page + 1) + ".png"; }

}  // namespace game
