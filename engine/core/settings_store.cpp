#include "settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "log.h"
#include "read_file.h"

namespace core {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kHeader = "shape-puzzle settings 1";
constexpr std::string_view kChecksumTag = "checksum ";
constexpr std::string_view kTempInfix = ".new-";
constexpr size_t kTempRandom = 6;

constexpr const char* kProblemNotAFile = "Progress cannot be saved: something that is not a file stands where it would go.";
constexpr const char* kProblemDamagedKept = "Progress cannot be saved: the saved progress is damaged and cannot be replaced.";
constexpr const char* kProblemNoHome = "Progress cannot be saved: this account has no home folder.";
constexpr const char* kProblemNotOurs = "Progress cannot be saved: another program's file stands where it would go.";

uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : data) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

SettingsFileCalls gRealCalls;
SettingsFileCalls* gCalls = &gRealCalls;
SettingsFileCalls& calls() { return *gCalls; }

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = calls().write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// A name beside `file` with `suffix` added, shortened where needed so that it fits wherever
// the file's own name fits.
fs::path sibling(const fs::path& file, std::string_view suffix) {
    const fs::path dir = folderOf(file);
    const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const size_t max = limit > 0 ? size_t(limit) : 255;
    const std::string own = file.filename().string();
    std::string name = own;
    if (name.size() + suffix.size() > max) {
        name.resize(max > suffix.size() ? max - suffix.size() : 0);
        name += suffix;
        // A longest name that ends in the suffix already would come back as itself.
        if (name == own && name.size() > suffix.size()) {
            char& c = name[name.size() - suffix.size() - 1];
            c = c == '_' ? '-' : '_';
        }
    } else {
        name += suffix;
    }
    return file.has_parent_path() ? dir / name : fs::path(name);
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// What stands at `path` when it is not a regular file, for a message: "a folder", "a link".
std::string describeEntry(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::strerror(errno);
    return S_ISLNK(st.st_mode) ? "a link" : S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a pipe"
         : S_ISSOCK(st.st_mode) ? "a socket" : (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) ? "a device"
         : S_ISREG(st.st_mode) ? "a file the game cannot open" : "not a regular file";
}

// A new name beside `file` with `suffix` ("-2", "-3"... after the first), or empty when a
// thousand are taken.
fs::path freeSibling(const fs::path& file, const std::string& suffix) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path p = sibling(file, n == 1 ? suffix : suffix + "-" + std::to_string(n));
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 && errno == ENOENT) return p;
    }
    return {};
}

// An advisory lock on a lock file beside the settings, held while alive. The lock file stays:
// removing it would let two copies lock two different files. It is never opened through a
// link; whatever else stands at its name (a folder, a link, a pipe, a file the game may not
// open) no copy can lock, so it is moved aside and the lock file made afresh. Where flock
// means nothing (the browser's file system has one tab at a time) the open file alone stands in.
class FileLock {
public:
    explicit FileLock(const fs::path& target) : path_(sibling(target, ".lock")) {
        for (int attempt = 0; attempt < 4 && fd_ < 0; ++attempt) {
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
            struct stat st {};
            if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) break;
            if (fd_ >= 0) {
                ::close(fd_);
                fd_ = -1;
            } else if (errno != ELOOP && errno != EISDIR && errno != EACCES && errno != EPERM && errno != ENXIO &&
                       errno != EOPNOTSUPP) {
                err_ = errno;
                why_ = std::strerror(errno);
                return;
            }
            const std::string what = describeEntry(path_);
            const fs::path aside = freeSibling(target, ".lock.moved");
            if (aside.empty() || ::rename(path_.c_str(), aside.c_str()) != 0) {
                if (!aside.empty() && errno == ENOENT) continue;  // another copy moved it just now
                err_ = aside.empty() ? EEXIST : errno;
                why_ = "the lock file " + path_.string() + " is " + what + " and cannot be moved aside (" +
                       std::strerror(err_) + ")";
                return;
            }
            moved_ = "the lock file " + path_.string() + " was " + what + "; it is now " + aside.string();
        }
        if (fd_ < 0) {
            err_ = EAGAIN;
            why_ = "the lock file " + path_.string() + " keeps changing";
            return;
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // A file system without locks still gets safe, whole files: only the merge may race.
            if (errno == ENOSYS || errno == ENOLCK || errno == EOPNOTSUPP) break;
            err_ = errno;
            why_ = std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    int error() const { return err_; }
    // Why it is not held, as the end of a sentence; and what was moved aside, if anything.
    const std::string& why() const { return why_; }
    const std::string& moved() const { return moved_; }

private:
    fs::path path_;
    int fd_ = -1;
    int err_ = 0;
    std::string why_, moved_;
};

// mkdir -p with the XDG mode, reporting the real reason a folder could not be made.
bool makeFolders(const fs::path& dir, int* err) {
    fs::path at;
    for (const auto& part : dir) {
        at /= part;
        if (part.empty() || part == "/" || part == "." || part == "..") continue;
        if (::mkdir(at.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) {
            *err = errno;
            return false;
        }
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            *err = ENOTDIR;
            return false;
        }
    }
    return true;
}

// Writes `text` to a fresh temporary file beside `target` and renames it over `target`: write,
// fsync the file, rename, fsync the folder. The temporary name is unique and created
// exclusively, never through a link.
bool writeDurably(const fs::path& target, std::string_view text, int* err) {
    static std::mt19937 rng{std::random_device{}()};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string suffix(kTempInfix);
        for (size_t i = 0; i < kTempRandom; ++i) suffix += kChars[rng() % (sizeof kChars - 1)];
        temp = sibling(target, suffix);
        fd = calls().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *err = errno;
        return false;
    }
    bool ok = writeAll(fd, text) && calls().fsync(fd) == 0;
    if (!ok) *err = errno;
    if (calls().close(fd) != 0 && ok) {
        ok = false;
        *err = errno;
    }
    if (ok && calls().rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        *err = errno;
    }
    if (!ok) {
        calls().unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too. Some file systems cannot sync a folder; the
    // file is whole either way.
    const int dirFd = calls().open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd >= 0) {
        calls().fsync(dirFd);
        calls().close(dirFd);
    }
    return true;
}

// Temporary files of a copy killed in the middle of a save, of the file and of its backup.
// Only called under the lock, when no other copy can be writing one.
void removeStaleTemps(const fs::path& target) {
    std::vector<std::string> prefixes;
    for (const fs::path& file : {target, sibling(target, ".bak")}) {
        std::string prefix = sibling(file, std::string(kTempInfix) + std::string(kTempRandom, 'x')).filename().string();
        prefix.resize(prefix.size() - kTempRandom);
        prefixes.push_back(std::move(prefix));
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folderOf(target), ec)) {
        const std::string name = entry.path().filename().string();
        bool stale = false;
        for (const auto& prefix : prefixes) stale |= name.size() == prefix.size() + kTempRandom && name.starts_with(prefix);
        if (!stale) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) calls().unlink(entry.path().c_str());
    }
}

// What stands at `path`: nothing, a regular file (directly or through links), or something
// else, named for the warning.
enum class PathKind { Missing, Regular, Other, Unusable };
PathKind kindAt(const fs::path& path, std::string* what, int* err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PathKind::Missing;
        *err = errno;
        *what = std::strerror(errno);
        return PathKind::Unusable;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::stat(path.c_str(), &st) != 0) {
        *what = "a link to nothing";
        return PathKind::Other;
    }
    if (S_ISREG(st.st_mode)) return PathKind::Regular;
    const char* kind = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket"
                     : (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) ? "a device" : "not a regular file";
    *what = std::string(link ? "a link to " : "") + kind;
    return PathKind::Other;
}

// The file a save replaces: a link to a regular file is followed, and the link stays.
fs::path resolve(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    return ec ? path : real;
}

std::string plural(size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

int SettingsFileCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t SettingsFileCalls::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SettingsFileCalls::fsync(int fd) { return ::fsync(fd); }
int SettingsFileCalls::close(int fd) { return ::close(fd); }
int SettingsFileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int SettingsFileCalls::unlink(const char* path) { return ::unlink(path); }

SettingsFileCalls* useSettingsFileCalls(SettingsFileCalls* c) {
    SettingsFileCalls* before = gCalls == &gRealCalls ? nullptr : gCalls;
    gCalls = c ? c : &gRealCalls;
    return before;
}

bool isValidSettingsKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return false;
    return true;
}

std::string serializeSettings(const SettingsMap& values) {
    std::string body(kHeader);
    body += '\n';
    for (const auto& [key, value] : values) body += key + " " + std::to_string(value) + "\n";
    return body + std::string(kChecksumTag) + hex8(crc32(body)) + "\n";
}

namespace {

// UTF-16 with its byte-order mark, as some editors save: the ASCII a settings file holds, and
// '?' for anything else, which no entry has.
std::string fromUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 2; i + 1 < text.size(); i += 2) {
        const unsigned hi = (unsigned char)text[bigEndian ? i : i + 1], lo = (unsigned char)text[bigEndian ? i + 1 : i];
        const unsigned unit = hi << 8 | lo;
        out += unit < 0x80 ? char(unit) : '?';
    }
    return out;
}

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view s) {
    const size_t from = s.find_first_not_of(kBlanks);
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(kBlanks) - from + 1);
}

// "key value" as a person may have typed it: blanks around and between, a plus sign.
bool readEntry(std::string_view line, std::string_view* key, int* value) {
    line = trimmed(line);
    const size_t gap = line.find_first_of(kBlanks);
    if (gap == std::string_view::npos || !isValidSettingsKey(line.substr(0, gap))) return false;
    std::string_view number = trimmed(line.substr(gap));
    if (number.size() > 1 && number[0] == '+' && number[1] != '-') number.remove_prefix(1);
    auto [at, ec] = std::from_chars(number.data(), number.data() + number.size(), *value);
    if (ec != std::errc() || at != number.data() + number.size() || number.empty()) return false;
    *key = line.substr(0, gap);
    return true;
}

// The lines of a settings file's text, blank ones left out, whatever its line ends and encoding.
std::vector<std::string_view> settingsLines(std::string_view text, std::string* decoded) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        *decoded = fromUtf16(text, text[0] == '\xFE');
        text = *decoded;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t eol = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, eol);
        size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
        if (eol != std::string_view::npos && text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n') ++next;
        text.remove_prefix(next);
        if (line.find_first_not_of(kBlanks) != std::string_view::npos) lines.push_back(line);
    }
    return lines;
}

int afreshOf(const SettingsMap& m) {
    auto it = m.find(kAfreshKey);
    return it == m.end() ? 0 : it->second;
}

}  // namespace

SalvagedSettings salvageSettings(std::string_view text) {
    std::string decoded;
    const std::vector<std::string_view> lines = settingsLines(text, &decoded);
    SalvagedSettings out;
    const bool header = !lines.empty() && lines.front() == kHeader;
    const bool hasSum = lines.size() >= 2 && lines.back().starts_with(kChecksumTag);
    const size_t first = header ? 1 : 0, end = hasSum ? lines.size() - 1 : lines.size();
    std::string body;
    if (header) body = std::string(kHeader) + "\n";
    for (size_t i = first; i < end; ++i) {
        const std::string_view line = lines[i];
        body.append(line).push_back('\n');
        std::string_view key;
        int value = 0;
        if (readEntry(line, &key, &value)) out.values[std::string(key)] = value;
        else ++out.badLines;
    }
    out.intact = header && hasSum && out.badLines == 0 && lines.back().substr(kChecksumTag.size()) == hex8(crc32(body));
    return out;
}

namespace {
// A linked file the game may replace: one that starts as a settings file, or holds nothing.
bool looksLikeSettings(std::string_view text) {
    std::string decoded;
    const std::vector<std::string_view> lines = settingsLines(text.substr(0, 4096), &decoded);
    if (lines.empty()) return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
    std::string_view key;
    int value = 0;
    return lines.front() == kHeader || readEntry(lines.front(), &key, &value);
}
}  // namespace

bool isCompletionKey(std::string_view key) {
    constexpr std::string_view kLevel = "Level";
    if (!key.starts_with(kLevel) || key.size() == kLevel.size() || key.size() > kLevel.size() + 4) return false;
    for (char c : key.substr(kLevel.size()))
        if (c < '0' || c > '9') return false;
    return key[kLevel.size()] != '0';
}

SettingsMap mergeGenerations(const SettingsMap& newer, const SettingsMap& older, bool newerAfreshKnown) {
    const int newerAfresh = newerAfreshKnown || newer.count(kAfreshKey) ? afreshOf(newer) : afreshOf(older);
    const int olderAfresh = afreshOf(older);
    // The generation of the later Start afresh leads; one from before it brings no star back.
    const bool swap = olderAfresh > newerAfresh;
    const SettingsMap& lead = swap ? older : newer;
    const SettingsMap& other = swap ? newer : older;
    const bool otherCounts = newerAfresh == olderAfresh;
    SettingsMap out = other;
    for (const auto& [key, value] : lead) out[key] = value;
    for (const auto& [key, value] : other) {
        if (!isCompletionKey(key)) continue;
        if (!otherCounts) {
            if (!lead.count(key)) out.erase(key);
        } else if (value == 1) {
            out[key] = 1;
        }
    }
    if (!newerAfreshKnown && !newer.count(kAfreshKey) && older.count(kAfreshKey)) out[std::string(kAfreshKey)] = olderAfresh;
    return out;
}

std::optional<SettingsMap> parseSettings(std::string_view text) {
    SalvagedSettings s = salvageSettings(text);
    if (!s.intact) return std::nullopt;
    return std::move(s.values);
}

struct SettingsStore::DiskRead {
    enum class State { Missing, Intact, Damaged, Unreadable } state = State::Missing;
    SalvagedSettings salvage;
    std::string why;
    bool cut = false;  // larger than the cap: only its first part was read
};

SettingsStore::DiskRead SettingsStore::readDisk(const fs::path& target) const {
    DiskRead disk;
    std::string why;
    auto text = readWholeFile(target, &why, kMaxSettingsFileBytes, &disk.cut);
    if (!text) {
        if (why != "missing") {
            disk.state = DiskRead::State::Unreadable;
            disk.why = why;
        }
        return disk;
    }
    // A file padded past the cap still gives the entries of its first part, whole lines only.
    if (disk.cut) text->resize(text->find_last_of("\r\n") == std::string::npos ? 0 : text->find_last_of("\r\n"));
    disk.salvage = salvageSettings(*text);
    disk.state = disk.salvage.intact && !disk.cut ? DiskRead::State::Intact : DiskRead::State::Damaged;
    return disk;
}

void SettingsStore::warnOnce(const std::string& message) {
    if (message == lastWarning_) return;
    lastWarning_ = message;
    warn(message);
}

bool SettingsStore::fail(const std::string& message, int err) {
    warnOnce(message + ": " + std::strerror(err));
    saveProblem_ = saveProblemFor(err);
    return false;
}

bool SettingsStore::checkKind(const fs::path& path) {
    std::string what;
    int err = 0;
    const PathKind kind = kindAt(path, &what, &err);
    if (kind == PathKind::Unusable) {
        blocked_ = true;
        warnOnce("settings path " + quoted(path) + " cannot be used (" + what + "); progress is kept only until the game closes");
        saveProblem_ = saveProblemFor(err);
        return false;
    }
    if (kind != PathKind::Other) return true;
    blocked_ = true;
    warnOnce("settings path " + quoted(path) + " is " + what + ", not a file; it is left as it is, and progress is kept "
             "only until the game closes");
    saveProblem_ = kProblemNotAFile;
    return false;
}

bool SettingsStore::checkLinked(const fs::path& path, const fs::path& target) {
    if (target == path) return true;
    std::string ignored;
    bool cut = false;
    const auto head = readWholeFile(target, &ignored, 4096, &cut);
    if (!head || looksLikeSettings(*head)) return true;  // unreadable: the read says why
    blocked_ = true;
    warnOnce("settings path " + quoted(path) + " is a link to " + quoted(target) +
             ", which is not a settings file; it is left as it is, and progress is kept only until the game closes");
    saveProblem_ = kProblemNotOurs;
    return false;
}

bool SettingsStore::setAside(const fs::path& target, const DiskRead& disk, SettingsMap& out) {
    const bool damaged = disk.state == DiskRead::State::Damaged;
    const std::string what = !damaged ? "unreadable (" + disk.why + ")"
                           : disk.cut ? "too large (only its first " + describeBytes(kMaxSettingsFileBytes) + " was read)"
                                      : "damaged";
    // The previous good generation fills in whatever the damaged file no longer has, and no
    // star it holds is lost.
    SettingsMap fromBackup;
    std::string ignored;
    if (auto bak = readWholeFile(sibling(target, ".bak"), &ignored, kMaxSettingsFileBytes))
        if (auto parsed = parseSettings(*bak)) fromBackup = std::move(*parsed);
    out = mergeGenerations(disk.salvage.values, fromBackup, false);
    size_t keptFromBackup = 0;
    for (const auto& [key, value] : out) {
        auto it = disk.salvage.values.find(key);
        if (it == disk.salvage.values.end() || it->second != value) ++keptFromBackup;
    }

    // A new name, never over an earlier one: the lock keeps other copies from taking it meanwhile.
    const fs::path aside = freeSibling(target, ".damaged");
    if (aside.empty() || calls().rename(target.c_str(), aside.c_str()) != 0) {
        const int err = aside.empty() ? EEXIST : errno;
        blocked_ = true;
        warnOnce("settings file " + quoted(target) + " is " + what + " and could not be moved aside (" + std::strerror(err) +
                 "); it is left as it is, and progress is kept only until the game closes");
        saveProblem_ = kProblemDamagedKept;
        return false;
    }
    std::string kept = damaged ? "kept " + plural(disk.salvage.values.size(), "value") + " from it" : "";
    if (keptFromBackup) kept += std::string(kept.empty() ? "" : " and ") + plural(keptFromBackup, "value") + " from the backup";
    if (kept.empty()) kept = "nothing could be kept";
    if (disk.salvage.badLines) kept += " (" + plural(disk.salvage.badLines, "line") + " could not be read)";
    warnOnce("settings file " + quoted(target) + " is " + what + "; " + kept + "; the file is now " + quoted(aside));
    return true;
}

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
    if (file_->empty()) {
        blocked_ = true;
        warnOnce("no home folder to keep settings in; progress is kept only until the game closes");
        saveProblem_ = kProblemNoHome;
        return;
    }
    if (!checkKind(*file_)) return;
    const fs::path target = resolve(*file_);
    if (!checkLinked(*file_, target)) return;
    DiskRead disk = readDisk(target);
    if (disk.state == DiskRead::State::Missing) return;  // first run: nothing stored yet
    if (disk.state == DiskRead::State::Intact) {
        values_ = std::move(disk.salvage.values);
        return;
    }
    // Damaged: under the lock, read again (another copy may just have saved), set it aside and
    // put what could be kept in its place.
    FileLock lock(target);
    if (lock.held()) disk = readDisk(target);
    if (disk.state == DiskRead::State::Intact || disk.state == DiskRead::State::Missing) {
        values_ = std::move(disk.salvage.values);
        return;
    }
    if (!lock.held()) {
        values_ = disk.salvage.values;
        blocked_ = true;
        const std::string state = disk.state == DiskRead::State::Unreadable ? "cannot be read (" + disk.why + ")" : "is damaged";
        warnOnce("settings file " + quoted(target) + " " + state + ", and it cannot be mended: " + lock.why() +
                 "; it is left as it is, and progress is kept only until the game closes");
        saveProblem_ = saveProblemFor(lock.error());
        return;
    }
    if (!lock.moved().empty()) warnOnce(lock.moved());
    if (!setAside(target, disk, values_)) {
        values_ = disk.salvage.values;
        return;
    }
    int err = 0;
    if (!writeDurably(target, serializeSettings(values_), &err)) {
        // The next save tries again with everything that was kept.
        for (const auto& [key, value] : values_) changed_.insert(key);
        fail("could not save the mended settings to " + quoted(target), err);
    }
}

int SettingsStore::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
    assert(isValidSettingsKey(key) && "settings keys are plain names");
    if (!isValidSettingsKey(key)) return;
    // A star is taken back only on purpose (clearCompletions).
    if (isCompletionKey(key) && value != 1 && getInt(key) == 1) return;
    values_[std::string(key)] = value;
    changed_.emplace(key);
}

namespace {

bool isKeptKey(std::string_view key) { return key.starts_with(kKeptPrefix) && isCompletionKey(key.substr(kKeptPrefix.size())); }

// Start afresh on one generation: its stars go to the kept copy (added to what it kept before).
void clearStars(SettingsMap& m) {
    for (auto it = m.begin(); it != m.end();) {
        if (!isCompletionKey(it->first)) {
            ++it;
            continue;
        }
        if (it->second == 1) m[std::string(kKeptPrefix) + it->first] = 1;
        it = m.erase(it);
    }
    m[std::string(kAfreshKey)] = afreshOf(m) + 1;
}

// Bring the stars back on one generation: the kept ones are finished again, the copy goes.
void restoreStars(SettingsMap& m) {
    for (auto it = m.begin(); it != m.end();) {
        if (!isKeptKey(it->first)) {
            ++it;
            continue;
        }
        if (it->second == 1) m[it->first.substr(kKeptPrefix.size())] = 1;
        it = m.erase(it);
    }
}

}  // namespace

void SettingsStore::applyOwnChanges(SettingsMap& base) const {
    for (OnPurpose op : onPurpose_) op == OnPurpose::Clear ? clearStars(base) : restoreStars(base);
    for (const auto& key : changed_) {
        auto it = values_.find(key);
        if (it == values_.end()) continue;
        auto on = base.find(key);
        if (isCompletionKey(key) && on != base.end() && on->second == 1 && it->second != 1) continue;
        base[key] = it->second;
    }
}

void SettingsStore::clearCompletions() {
    clearStars(values_);
    std::erase_if(changed_, [](const std::string& key) { return isCompletionKey(key); });
    onPurpose_.push_back(OnPurpose::Clear);
}

bool SettingsStore::restoreKept() {
    if (!hasKept()) return false;
    restoreStars(values_);
    onPurpose_.push_back(OnPurpose::Restore);
    return true;
}

bool SettingsStore::hasKept() const {
    for (const auto& [key, value] : values_)
        if (isKeptKey(key) && value == 1) return true;
    return false;
}

bool SettingsStore::flush() {
    if (!file_) onPurpose_.clear();
    if (!file_ || (changed_.empty() && onPurpose_.empty())) return true;
    if (blocked_) return false;  // said once already

    int err = 0;
    if (!checkKind(*file_)) return false;
    const fs::path target = resolve(*file_);
    if (!checkLinked(*file_, target)) return false;
    const fs::path dir = folderOf(target);
    if (!makeFolders(dir, &err)) return fail("could not make the folder " + quoted(dir) + " for the settings", err);
    FileLock lock(target);
    if (!lock.held()) {
        warnOnce("could not lock the settings file " + quoted(target) + ": " + lock.why());
        saveProblem_ = saveProblemFor(lock.error());
        return false;
    }
    if (!lock.moved().empty()) warnOnce(lock.moved());
    removeStaleTemps(target);

    const DiskRead disk = readDisk(target);
    SettingsMap merged;
    if (disk.state == DiskRead::State::Intact) {
        merged = disk.salvage.values;
        // The file about to be replaced becomes the backup. A backup that cannot be written
        // costs nothing but the fallback.
        int ignored = 0;
        writeDurably(sibling(target, ".bak"), serializeSettings(merged), &ignored);
    } else if (disk.state != DiskRead::State::Missing && !setAside(target, disk, merged)) {
        return false;
    }
    applyOwnChanges(merged);
    if (!writeDurably(target, serializeSettings(merged), &err))
        return fail("could not save settings to " + quoted(target), err);
    values_ = std::move(merged);
    changed_.clear();
    onPurpose_.clear();
    saveProblem_.clear();
    lastWarning_.clear();
    return true;
}

bool SettingsStore::takeIn(std::string_view text, bool theirsNewer) {
    const std::optional<SettingsMap> theirs = parseSettings(text);
    if (!theirs) return false;
    auto fold = [&](const SettingsMap& base) {
        return theirsNewer ? mergeGenerations(*theirs, base) : mergeGenerations(base, *theirs);
    };
    SettingsMap base;
    for (const auto& [key, value] : values_)
        if (!changed_.count(key)) base[key] = value;
    if (file_ && !blocked_) {
        if (!checkKind(*file_)) return false;
        const fs::path target = resolve(*file_);
        if (!checkLinked(*file_, target)) return false;
        int err = 0;
        if (!makeFolders(folderOf(target), &err)) return fail("could not make the folder for the settings", err);
        FileLock lock(target);
        if (!lock.held()) {
            warnOnce("could not lock the settings file " + quoted(target) + ": " + lock.why());
            return false;
        }
        const DiskRead disk = readDisk(target);
        base.clear();
        if (disk.state == DiskRead::State::Intact) base = disk.salvage.values;
        else if (disk.state != DiskRead::State::Missing && !setAside(target, disk, base)) return false;
        const SettingsMap merged = fold(base);
        if ((merged != base || disk.state != DiskRead::State::Intact) && !writeDurably(target, serializeSettings(merged), &err))
            return fail("could not save settings to " + quoted(target), err);
        SettingsMap view = merged;
        applyOwnChanges(view);
        values_ = std::move(view);
        return merged != base;
    }
    const SettingsMap merged = fold(base);
    SettingsMap view = merged;
    applyOwnChanges(view);
    values_ = std::move(view);
    return merged != base;
}

void SettingsStore::reportSaveFailure(int err) { saveProblem_ = saveProblemFor(err); }

std::vector<std::string> otherSaveProblems() { return {kProblemNotAFile, kProblemDamagedKept, kProblemNoHome}; }

std::string saveProblemFor(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "Progress cannot be saved: the disk is full.";
        case EACCES:
        case EPERM: return "Progress cannot be saved: the game may not write to its folder.";
        case EROFS: return "Progress cannot be saved: the disk is read-only.";
        case EIO: return "Progress cannot be saved: the disk reports an error.";
        case ENAMETOOLONG: return "Progress cannot be saved: the name of its file is too long.";
        case ENOTDIR: return "Progress cannot be saved: a file stands where its folder would go.";
        default: return "Progress cannot be saved on this device right now.";
    }
}

fs::path SettingsStore::defaultPath() {
    auto absolute = [](const char* v) { return v && *v == '/'; };
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (absolute(xdg)) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); absolute(home)) {
        base = fs::path(home) / ".local" / "share";
    } else {
        // No usable HOME: the account's home from the password database.
        std::vector<char> buffer(16384);
        passwd pw{}, *found = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found ||
            !absolute(found->pw_dir))
            return {};
        base = fs::path(found->pw_dir) / ".local" / "share";
    }
    return base / "shape-puzzle" / "settings";
}

}  // namespace core
