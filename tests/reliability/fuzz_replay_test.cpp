// Replays every seed and every crash reproducer of the fuzzers through the same entries the
// libFuzzer targets call, so the normal build keeps each fixed crash fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/entries.h"

namespace {

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<fuzzing::Entry> {};

TEST_P(FuzzReplay, CorpusAndReproducersRunClean) {
    const fuzzing::Entry entry = GetParam();
    int seeds = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        const auto dir = std::filesystem::path(SHAPE_FUZZ_DIR) / folder / entry.name;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& file : std::filesystem::directory_iterator(dir)) {
            if (!file.is_regular_file()) continue;
            SCOPED_TRACE(file.path().string());
            const auto bytes = readBytes(file.path());
            entry.run(bytes);
            if (std::string_view(folder) == "corpus") ++seeds;
        }
    }
    EXPECT_GT(seeds, 0) << "no seed corpus for " << entry.name;
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(fuzzing::kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
