#pragma once
// Whole-file reads that report failure instead of throwing: a folder or an unreadable file where
// an asset should be is a bad asset, not a crash.

#include <filesystem>
#include <optional>
#include <string>

namespace core {

// The bytes of `path`, or nullopt with `why` set: "missing", "not a regular file", or the
// system's reason for a failed read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* why = nullptr);

}  // namespace core
