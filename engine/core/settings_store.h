#pragma once
// Integer settings under string keys, kept in one small text file. A flush writes a new file
// and atomically replaces the old one, so a crash at any instant leaves either the old or the
// new values on disk, never a mix. A damaged file reads as no keys, with one warning.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace core {

using SettingsMap = std::map<std::string, int, std::less<>>;

// Keys are short names of letters, digits, '_' and '.'; nothing that could break a line.
bool isValidSettingsKey(std::string_view key);

// File text for `values`, with a checksum line at its end.
std::string serializeSettings(const SettingsMap& values);
// Nullopt for text that is not a whole, intact settings file.
std::optional<SettingsMap> parseSettings(std::string_view text);

class SettingsStore {
public:
    // Keeps the values in memory only.
    SettingsStore();
    // Reads `file` if it exists; flush writes it back.
    explicit SettingsStore(std::filesystem::path file);

    // 0 for a missing key.
    int getInt(std::string_view key, int fallback = 0) const;
    // Asserts on an invalid key: keys come from the game's own code.
    void setInt(std::string_view key, int value);
    // True once the values are safely on disk (always true in memory).
    bool flush();

    // Whether the last save (or the opening read) left progress unsaved, and why, as one short
    // sentence a parent can read ("Progress cannot be saved: the disk is full."). Empty while
    // saving works, and for a store kept in memory on purpose.
    bool saveFailed() const { return !saveProblem_.empty(); }
    const std::string& saveProblem() const { return saveProblem_; }

    const SettingsMap& values() const { return values_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }

    // $XDG_DATA_HOME/shape-puzzle/settings, else ~/.local/share/shape-puzzle/settings.
    static std::filesystem::path defaultPath();

private:
    std::optional<std::filesystem::path> file_;
    SettingsMap values_;
    std::string saveProblem_;
};

// The sentence saveProblem() gives for a failed system call's errno.
std::string saveProblemFor(int err);

}  // namespace core
