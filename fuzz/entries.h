#pragma once
// One entry per reader the fuzzers attack. The libFuzzer harnesses call them, and the normal
// build replays every corpus file and crash reproducer through them as a plain test. An entry
// must never crash on any input; where a reader promises something (a round trip, a size),
// the entry checks it and aborts if the promise is broken, so the fuzzer reports it.

#include <cstdint>
#include <span>
#include <string_view>

namespace fuzzing {

using Bytes = std::span<const uint8_t>;

void propertyList(Bytes data);  // core::PropertyList::parse, then core::ParticleDef::from
void settings(Bytes data);      // core::parseSettings
void script(Bytes data);        // host::parseScript
void png(Bytes data);           // core::decodePng
void runs(Bytes data);          // core::readRunFacts and core::decodeRuns (the run form)

struct Entry {
    std::string_view name;  // also the folder under fuzz/corpus and fuzz/regressions
    void (*run)(Bytes);
};
inline constexpr Entry kEntries[] = {
    {"plist", propertyList}, {"settings", settings}, {"script", script}, {"png", png}, {"runs", runs}};

}  // namespace fuzzing
