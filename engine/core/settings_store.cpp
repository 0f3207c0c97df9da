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
    std::string name = file.filename().string();
    if (name.size() + suffix.size() > max) name.resize(max > suffix.size() ? max - suffix.size() : 0);
    name += suffix;
    return file.has_parent_path() ? dir / name : fs::path(name);
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// An advisory lock on a lock file beside the settings, held while alive. The lock file stays:
// removing it would let two copies lock two different files. Where flock means nothing (the
// browser's file system has one tab at a time) the open file alone stands in.
class FileLock {
public:
    explicit FileLock(const fs::path& settings) {
        const fs::path lock = sibling(settings, ".lock");
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            err_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // A file system without locks still gets safe, whole files: only the merge may race.
            if (errno == ENOSYS || errno == ENOLCK || errno == EOPNOTSUPP) break;
            err_ = errno;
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

private:
    int fd_ = -1;
    int err_ = 0;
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

// Temporary files of a copy killed in the middle of a save. Only called under the lock, when
// no other copy can be writing one.
void removeStaleTemps(const fs::path& target) {
    std::string prefix = sibling(target, std::string(kTempInfix) + std::string(kTempRandom, 'x')).filename().string();
    prefix.resize(prefix.size() - kTempRandom);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folderOf(target), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kTempRandom || !name.starts_with(prefix)) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) calls().unlink(entry.path().c_str());
    }
}

// What stands at `path`: nothing, a regular file (directly or through links), or something
// else, named for the warning.
enum class PathKind { Missing, Regular, Other };
PathKind kindAt(const fs::path& path, std::string* what) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PathKind::Missing;
        *what = std::strerror(errno);
        return PathKind::Regular;  // the read reports it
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

SalvagedSettings salvageSettings(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;  // blank
        lines.push_back(line);
    }
    SalvagedSettings out;
    const bool header = !lines.empty() && lines.front() == kHeader;
    const bool hasSum = lines.size() >= 2 && lines.back().starts_with(kChecksumTag);
    const size_t first = header ? 1 : 0, end = hasSum ? lines.size() - 1 : lines.size();
    std::string body;
    if (header) body = std::string(kHeader) + "\n";
    for (size_t i = first; i < end; ++i) {
        const std::string_view line = lines[i];
        body.append(line).push_back('\n');
        const size_t space = line.find(' ');
        int value = 0;
        bool good = space != std::string_view::npos && isValidSettingsKey(line.substr(0, space));
        if (good) {
            const std::string_view number = line.substr(space + 1);
            auto [at, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
            good = ec == std::errc() && at == number.data() + number.size() && !number.empty();
        }
        if (good) out.values[std::string(line.substr(0, space))] = value;
        else ++out.badLines;
    }
    out.intact = header && hasSum && out.badLines == 0 && lines.back().substr(kChecksumTag.size()) == hex8(crc32(body));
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
};

SettingsStore::DiskRead SettingsStore::readDisk(const fs::path& target) const {
    DiskRead disk;
    std::string why;
    const auto text = readWholeFile(target, &why, kMaxSettingsFileBytes);
    if (!text) {
        if (why != "missing") {
            disk.state = DiskRead::State::Unreadable;
            disk.why = why;
        }
        return disk;
    }
    disk.salvage = salvageSettings(*text);
    disk.state = disk.salvage.intact ? DiskRead::State::Intact : DiskRead::State::Damaged;
    return disk;
}

bool SettingsStore::fail(const std::string& message, int err) {
    warn(message + ": " + std::strerror(err));
    saveProblem_ = saveProblemFor(err);
    return false;
}

bool SettingsStore::checkKind(const fs::path& path) {
    std::string what;
    if (kindAt(path, &what) != PathKind::Other) return true;
    blocked_ = true;
    warn("settings path " + quoted(path) + " is " + what + ", not a file; it is left as it is, and progress is kept "
         "only until the game closes");
    saveProblem_ = kProblemNotAFile;
    return false;
}

bool SettingsStore::setAside(const fs::path& target, const DiskRead& disk, SettingsMap& out) {
    const bool damaged = disk.state == DiskRead::State::Damaged;
    const std::string what = damaged ? "damaged" : "unreadable (" + disk.why + ")";
    // The previous good generation fills in whatever the damaged file no longer has.
    SettingsMap fromBackup;
    std::string ignored;
    if (auto bak = readWholeFile(sibling(target, ".bak"), &ignored, kMaxSettingsFileBytes))
        if (auto parsed = parseSettings(*bak)) fromBackup = std::move(*parsed);
    out = fromBackup;
    size_t keptFromBackup = out.size();
    for (const auto& [key, value] : disk.salvage.values) {
        if (out.count(key)) --keptFromBackup;
        out[key] = value;
    }

    // A new name, never over an earlier one: the lock keeps other copies from taking it meanwhile.
    fs::path aside;
    for (int n = 1; n <= 1000; ++n) {
        aside = sibling(target, n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n));
        struct stat st {};
        if (::lstat(aside.c_str(), &st) != 0 && errno == ENOENT) break;
        aside.clear();
    }
    if (aside.empty() || calls().rename(target.c_str(), aside.c_str()) != 0) {
        const int err = aside.empty() ? EEXIST : errno;
        blocked_ = true;
        warn("settings file " + quoted(target) + " is " + what + " and could not be moved aside (" + std::strerror(err) +
             "); it is left as it is, and progress is kept only until the game closes");
        saveProblem_ = kProblemDamagedKept;
        return false;
    }
    std::string kept = damaged ? "kept " + plural(disk.salvage.values.size(), "value") + " from it" : "";
    if (keptFromBackup) kept += std::string(kept.empty() ? "" : " and ") + plural(keptFromBackup, "value") + " from the backup";
    if (kept.empty()) kept = "nothing could be kept";
    warn("settings file " + quoted(target) + " is " + what + "; " + kept + "; the file is now " + quoted(aside));
    return true;
}

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
    if (file_->empty()) {
        blocked_ = true;
        warn("no home folder to keep settings in; progress is kept only until the game closes");
        saveProblem_ = kProblemNoHome;
        return;
    }
    if (!checkKind(*file_)) return;
    const fs::path target = resolve(*file_);
    DiskRead disk = readDisk(target);
    if (disk.state == DiskRead::State::Missing) return;  // first run: nothing stored yet
    if (disk.state == DiskRead::State::Intact) {
        values_ = std::move(disk.salvage.values);
        return;
    }
    // Damaged: under the lock, read again (another copy may just have saved), set it aside and
    // put what could be kept in its place.
    FileLock lock(*file_);
    if (lock.held()) disk = readDisk(target);
    if (disk.state == DiskRead::State::Intact || disk.state == DiskRead::State::Missing) {
        values_ = std::move(disk.salvage.values);
        return;
    }
    if (!lock.held()) {
        values_ = disk.salvage.values;
        blocked_ = true;
        warn("settings file " + quoted(target) + " is damaged and cannot be locked to be mended (" +
             std::strerror(lock.error()) + "); it is left as it is, and progress is kept only until the game closes");
        saveProblem_ = saveProblemFor(lock.error());
        return;
    }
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
    values_[std::string(key)] = value;
    changed_.emplace(key);
}

bool SettingsStore::flush() {
    if (!file_ || changed_.empty()) return true;
    if (blocked_) return false;  // said once already

    int err = 0;
    const fs::path dir = folderOf(*file_);
    if (!makeFolders(dir, &err)) return fail("could not make the folder " + quoted(dir) + " for the settings", err);
    FileLock lock(*file_);
    if (!lock.held()) return fail("could not lock the settings file " + quoted(*file_), lock.error());
    if (!checkKind(*file_)) return false;
    const fs::path target = resolve(*file_);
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
    for (const auto& key : changed_) merged[key] = values_.at(key);
    if (!writeDurably(target, serializeSettings(merged), &err))
        return fail("could not save settings to " + quoted(target), err);
    values_ = std::move(merged);
    changed_.clear();
    saveProblem_.clear();
    return true;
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
