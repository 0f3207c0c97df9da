#pragma once
// Whole-file reads that report failure instead of throwing: a folder or an unreadable file where
// an asset should be is a bad asset, not a crash. Every kind of file has a size cap, checked
// before reading, so a huge file costs nothing but a warning.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace core {

// Caps per kind of file. The game's own files are a few kilobytes each (a PNG up to about
// 300 KB, a sound up to about 200 KB); each cap leaves them far inside.
inline constexpr size_t kMaxSettingsFileBytes = size_t(1) << 20;       // 1 MiB
inline constexpr size_t kMaxPropertyListBytes = size_t(1) << 20;       // 1 MiB
inline constexpr size_t kMaxImageFileBytes = size_t(32) << 20;         // 32 MiB
inline constexpr size_t kMaxSoundFileBytes = size_t(4) << 20;          // 4 MiB: minutes of MP3
inline constexpr size_t kMaxScriptFileBytes = size_t(4) << 20;         // 4 MiB
inline constexpr size_t kMaxScriptLineBytes = 4096;

// The bytes of `path`, or nullopt with `why` set: "missing", "not a regular file", "too large
// (N bytes; the limit is M)", "out of memory", or the system's reason for a failed read.
// Never throws. With `cut` given, a larger file gives its first maxBytes and sets *cut.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* why, size_t maxBytes,
                                         bool* cut = nullptr);

// "12.5 MB", "300 KB": sizes in messages.
std::string describeBytes(size_t bytes);

}  // namespace core
