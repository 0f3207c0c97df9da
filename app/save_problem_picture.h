#pragma once
// The picture that says, in words, why progress could not be saved. The asset generator draws
// one per sentence the settings store can give; both sides name it by this function, so a
// sentence and its picture always meet.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace game {

inline std::string saveProblemPicture(std::string_view sentence) {
    uint32_t h = 2166136261u;  // FNV-1a: small, and the same on every machine
    for (unsigned char c : sentence) h = (h ^ c) * 16777619u;
    char name[32];
    std::snprintf(name, sizeof name, "saveProblem_%08x.png", unsigned(h));
    return name;
}

// Drawn for any sentence without a picture of its own.
inline constexpr const char* kSaveProblemFallback = "saveProblem.png";
inline constexpr const char* kSaveProblemFallbackSentence = "Progress cannot be saved on this device right now.";

}  // namespace game
