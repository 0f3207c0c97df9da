#include "settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log.h"
#include "read_file.h"

namespace core {
namespace {

constexpr std::string_view kHeader = "shape-puzzle settings 1\n";
constexpr std::string_view kChecksumTag = "checksum ";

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

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

bool isValidSettingsKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return false;
    return true;
}

std::string serializeSettings(const SettingsMap& values) {
    std::string body(kHeader);
    for (const auto& [key, value] : values) body += key + " " + std::to_string(value) + "\n";
    return body + std::string(kChecksumTag) + hex8(crc32(body)) + "\n";
}

std::optional<SettingsMap> parseSettings(std::string_view text) {
    if (!text.starts_with(kHeader) || !text.ends_with("\n")) return std::nullopt;
    const size_t tagAt = text.rfind(kChecksumTag);
    if (tagAt == std::string_view::npos || (tagAt > 0 && text[tagAt - 1] != '\n')) return std::nullopt;
    const std::string_view body = text.substr(0, tagAt);
    const std::string_view sum = text.substr(tagAt + kChecksumTag.size());
    if (sum != hex8(crc32(body)) + "\n") return std::nullopt;

    SettingsMap values;
    std::string_view rest = body.substr(kHeader.size());
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        if (eol == std::string_view::npos) return std::nullopt;
        const std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol + 1);
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, space), number = line.substr(space + 1);
        int value = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (!isValidSettingsKey(key) || ec != std::errc() || end != number.data() + number.size())
            return std::nullopt;
        values[std::string(key)] = value;
    }
    return values;
}

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    std::string why;
    const auto text = readWholeFile(*file_, &why);
    if (!text && why == "missing") return;  // first run: nothing stored yet
    if (auto parsed = text ? parseSettings(*text) : std::nullopt)
        values_ = std::move(*parsed);
    else
        warn("settings file \"" + file_->string() + "\" is " + (text ? "damaged" : "unreadable (" + why + ")") +
             "; starting with no stored values");
}

int SettingsStore::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
    assert(isValidSettingsKey(key) && "settings keys are plain names");
    if (!isValidSettingsKey(key)) return;
    values_[std::string(key)] = value;
}

bool SettingsStore::flush() {
    if (!file_) return true;
    const std::filesystem::path dir = file_->has_parent_path() ? file_->parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path temp = file_->string() + ".new";
    const std::string text = serializeSettings(values_);

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;  // kept for the warning: the clean-up below may change errno
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), file_->c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (ok) {
        // The rename itself must reach the disk too.
        int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    } else {
        ::unlink(temp.c_str());
        warn("could not save settings to \"" + file_->string() + "\": " + std::strerror(err));
        saveProblem_ = saveProblemFor(err);
    }
    if (ok) saveProblem_.clear();
    return ok;
}

std::string saveProblemFor(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "Progress cannot be saved: the disk is full.";
        case EACCES:
        case EPERM: return "Progress cannot be saved: the game may not write to its folder.";
        case EROFS: return "Progress cannot be saved: the disk is read-only.";
        case EIO: return "Progress cannot be saved: the disk reports an error.";
        default: return "Progress cannot be saved on this device right now.";
    }
}

std::filesystem::path SettingsStore::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / "shape-puzzle" / "settings";
}

}  // namespace core
