/*
 * Reads a regular file into memory under a size cap and reports failure as a short reason instead
 * of an error code. readWholeFile checks the path, opens it, checks the opened file again, then
 * reads in blocks until the end or the cap. A caller that passes cut accepts a shortened result;
 * without it, an oversized file is a failure.
 */
#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace core {

std::string describeBytes(size_t bytes) {
    char buf[32];
    // GB and MB are rounded to one decimal, while KB is cut to a whole number: 1535 bytes gives "1
    // KB".
    if (bytes >= (size_t(1) << 30)) std::snprintf(buf, sizeof buf, "%.1f GB", double(bytes) / double(1 << 30));
    else if (bytes >= (size_t(1) << 20)) std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / double(1 << 20));
    else if (bytes >= 1024) std::snprintf(buf, sizeof buf, "%zu KB", bytes / 1024);
    else std::snprintf(buf, sizeof buf, "%zu bytes", bytes);
    return buf;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* why, size_t maxBytes, bool* cut) {
    if (cut) *cut = false;
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    auto tooLarge = [&](size_t size) {
        return fail("too large (" + describeBytes(size) + "; the limit is " + describeBytes(maxBytes) + ")");
    };
    try {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        // Tested before ec, which may also be set for a path that does not exist.
        if (status.type() == std::filesystem::file_type::not_found) return fail("missing");
        if (ec) return fail(ec.message());
        // Checked before opening: opening a pipe would wait for a writer. O_NONBLOCK covers a
        // pipe put there between the check and the open.
        if (status.type() != std::filesystem::file_type::regular) return fail("not a regular file");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return fail(errno == ENOENT ? "missing" : std::strerror(errno));
        // Closes the descriptor on each way out below, including an exception from a string
        // allocation.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
        // Repeats the type check on the opened descriptor, since the path may have come to name
        // something else in between.
        if (!S_ISREG(st.st_mode)) return fail("not a regular file");
        if (uint64_t(st.st_size) > maxBytes && !cut) return tooLarge(size_t(st.st_size));
        std::string bytes;
        // The reported size is only a hint for the allocation; the loop reads until the end of the
        // file.
        bytes.reserve(std::min(size_t(st.st_size), maxBytes));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                // A signal interrupted the read before any data arrived, so it is simply tried
                // again.
                if (errno == EINTR) continue;
                return fail(std::strerror(errno));
            }
            // A file still growing while it is read stops at the cap too.
            if (bytes.size() + size_t(n) > maxBytes) {
                if (!cut) return tooLarge(bytes.size() + size_t(n));
                // Fills the result to exactly maxBytes. A file of exactly that length never gets
                // here and is not marked as cut.
                bytes.append(buffer, maxBytes - bytes.size());
                *cut = true;
                break;
            }
            bytes.append(buffer, size_t(n));
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

}  // namespace core
