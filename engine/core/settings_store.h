#pragma once
// Integer settings under string keys, kept in one small text file that every copy of the game
// running at once shares. A save writes only the keys this copy set since it last read or wrote
// the file, merged into what is on disk at that moment, under a lock held from the read to the
// rename; it goes through a fresh temporary file that atomically replaces the old one (write,
// fsync, rename, fsync the folder), so a crash at any instant leaves either the old or the new
// values, never a mix. The previous good file is kept beside it as "<name>.bak".
//
// A file that cannot be read, or fails its check, is never overwritten: its well-formed entries
// are kept (with the backup's values for whatever it lacks), and it is moved aside under a new
// name that the warning prints. Anything at the path that is not a regular file (or a link to
// one), and a linked file that is not a settings file, is left alone, with one warning; the
// values then live in memory for the session. A link is resolved once per save: the lock, the
// temporary files and the backup all sit beside the file it names.
//
// Stars only go up: a completion key that is 1 in any generation the game reads (the file, what
// a damaged file still holds, the backup, another copy's save) stays 1. Only Start afresh
// (clearCompletions) takes stars away, and it counts itself in the "Afresh" key, so that a
// generation from before it (an old backup, a tab that has not seen it) brings none back.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using SettingsMap = std::map<std::string, int, std::less<>>;

// Keys are short names of letters, digits, '_' and '.'; nothing that could break a line.
bool isValidSettingsKey(std::string_view key);

// A key that records a finished level: "Level" and a number.
bool isCompletionKey(std::string_view key);
// How many times Start afresh (clearCompletions) ran; and the prefix of the stars it keeps.
inline constexpr std::string_view kAfreshKey = "Afresh";
inline constexpr std::string_view kKeptPrefix = "kept.";

// Two whole generations as one: the values of the later Start afresh (`newer` when both are of
// the same one), the other's for keys it lacks, and every completion key that is 1 in either
// generation of that Start afresh. `newerAfreshKnown` false: `newer` is a damaged file whose
// Afresh line may be what was lost, so it counts as of the same Start afresh as `older`.
SettingsMap mergeGenerations(const SettingsMap& newer, const SettingsMap& older, bool newerAfreshKnown = true);

// File text for `values`, with a checksum line at its end.
std::string serializeSettings(const SettingsMap& values);

// What a settings file's text holds. Harmless variants (CRLF or CR line ends, a byte-order mark,
// UTF-16 with its byte-order mark, blank lines, no final newline) still read as intact; from
// anything else every line a person plausibly typed as "key value" is kept (spaces or tabs
// around and between, a plus sign).
struct SalvagedSettings {
    SettingsMap values;
    bool intact = false;  // header, every line and the checksum as written
    size_t badLines = 0;  // lines that were not a well-formed entry
};
SalvagedSettings salvageSettings(std::string_view text);
// Nullopt for text that is not a whole, intact settings file.
std::optional<SettingsMap> parseSettings(std::string_view text);

// The system calls a save makes, in order. Tests put a recording set in place to see that every
// durable step happens, and in which order; the real ones pass straight to the system.
class SettingsFileCalls {
public:
    virtual ~SettingsFileCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
};
// Makes every store use `calls` (nullptr: the real ones) and returns the set used before.
// `calls` must outlive its use.
SettingsFileCalls* useSettingsFileCalls(SettingsFileCalls* calls);

class SettingsStore {
public:
    // Keeps the values in memory only.
    SettingsStore();
    // Reads `file` if it exists; flush writes this store's changes back. An empty path means
    // there is no place to keep progress: the store says so once and keeps it in memory.
    explicit SettingsStore(std::filesystem::path file);

    // 0 for a missing key.
    int getInt(std::string_view key, int fallback = 0) const;
    // Asserts on an invalid key: keys come from the game's own code.
    void setInt(std::string_view key, int value);
    // Saves the keys set since the last read or write; with none it writes nothing. True once
    // they are safely on disk (always true in memory).
    bool flush();

    // Start afresh, on purpose: every finished level is unfinished again, here at once and in the
    // file at the next flush (also those another copy finished meanwhile). The stars cleared are
    // kept in the store ("kept.LevelN") for restoreKept().
    void clearCompletions();
    // Bring the stars back: every kept level is finished again and the kept copy goes, here at
    // once and in the file at the next flush. False when none is kept.
    bool restoreKept();
    bool hasKept() const;

    // Another copy's whole file (a browser tab's save, the browser's other store), folded into
    // this copy's file and view by the rule above; this copy's unsaved changes stay on top.
    // `theirsNewer`: their values win where both set one. Text that is not a whole, intact
    // settings file is refused: false, nothing changes. True when it brought something new.
    bool takeIn(std::string_view text, bool theirsNewer = true);

    // Whether the last save (or the opening read) left progress unsaved, and why, as one short
    // sentence a parent can read ("Progress cannot be saved: the disk is full."). Empty while
    // saving works, and for a store kept in memory on purpose.
    bool saveFailed() const { return !saveProblem_.empty(); }
    const std::string& saveProblem() const { return saveProblem_; }
    // A host whose own storage under the file failed after the flush (a browser's database)
    // says so here, with the errno that fits; the next save that works clears it.
    void reportSaveFailure(int err);

    // This copy's view: what it last read or wrote, with its own changes on top.
    const SettingsMap& values() const { return values_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }

    // $XDG_DATA_HOME/shape-puzzle/settings, else $HOME/.local/share/shape-puzzle/settings, else
    // the same under the home folder of the password database; relative values are ignored, as
    // the XDG rules say. Empty when no home folder can be found.
    static std::filesystem::path defaultPath();

private:
    enum class OnPurpose { Clear, Restore };
    struct DiskRead;
    DiskRead readDisk(const std::filesystem::path& target) const;
    // This copy's unsaved changes, on top of `base`.
    void applyOwnChanges(SettingsMap& base) const;
    // Refuses a linked file that is not a settings file.
    bool checkLinked(const std::filesystem::path& path, const std::filesystem::path& target);
    // A damaged or unreadable file under the lock: moved aside, `out` gets what could be kept.
    bool setAside(const std::filesystem::path& target, const DiskRead& disk, SettingsMap& out);
    // Refuses the path for the session when something other than a regular file stands there.
    bool checkKind(const std::filesystem::path& target);
    bool fail(const std::string& message, int err);
    void warnOnce(const std::string& message);

    std::optional<std::filesystem::path> file_;
    SettingsMap values_;
    std::set<std::string, std::less<>> changed_;
    std::vector<OnPurpose> onPurpose_;  // in the order asked, applied before changed_
    std::string lastWarning_;
    std::string saveProblem_;
    bool blocked_ = false;  // the path can never be written this session
};

// The sentence saveProblem() gives for a failed system call's errno, and the few it gives for
// other causes (nothing but a file may stand at the path, no home folder...): together, every
// sentence there is, so each can have its picture.
std::string saveProblemFor(int err);
std::vector<std::string> otherSaveProblems();

}  // namespace core
