#pragma once
// Shared by the asset tests: where the built pack lies, what the game asks for by name, and
// a straight-alpha RGBA decode through libpng.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace asset_test {

std::filesystem::path assetDir();

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    uint8_t alpha(int x, int y) const { return rgba[size_t(y * width + x) * 4 + 3]; }
    const uint8_t* at(int x, int y) const { return &rgba[size_t(y * width + x) * 4]; }
};

// Fails the calling test (and returns an empty picture) when the file will not decode.
Picture load(const std::string& name);
Picture loadFile(const std::filesystem::path& path);

// Pictures kept beside the tests, such as drawings the generator no longer makes.
inline std::filesystem::path fixtureDir() { return ASSET_FIXTURE_DIR; }

std::vector<std::string> imagesTheGameNames();
std::vector<std::string> soundsTheGameNames();
std::vector<std::string> particleFilesTheGameNames();

// An axis-aligned box in design units, y up.
struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(const Box& o) const { return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1; }
};

// Box of a w × h picture centred on (x, y), scaled, and turned by `degrees`.
Box boxAround(double x, double y, double w, double h, double scale = 1, double degrees = 0);

}  // namespace asset_test
