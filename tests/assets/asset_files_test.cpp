// The pack as files: everything the game names is there and decodes, the particle files say
// what their screens need, and the generator writes the same bytes every time.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <string>

#include <unistd.h>

#include "asset_support.h"
#include "content/level_table.h"
#include "engine/core/particle_system.h"
#include "engine/core/property_list.h"
#include "engine/core/texture.h"

namespace {

namespace fs = std::filesystem;
using namespace asset_test;

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetFiles, EveryImageTheGameNamesDecodes) {
    for (const std::string& name : imagesTheGameNames()) {
        SCOPED_TRACE(name);
        const Picture p = load(name);
        EXPECT_GT(p.width, 0);
        EXPECT_GT(p.height, 0);
        int opaque = 0;
        // Index 3 and then every fourth byte is a pixel's alpha; only pixels more than about half
        // opaque count as visible.
        for (size_t i = 3; i < p.rgba.size(); i += 4) opaque += p.rgba[i] > 128;
        EXPECT_GT(opaque, 0) << "nothing to see";
    }
}

// The browser uploads the pack's pictures as its own decoder gives them and takes their
// shape from the file: it must be what the pixels say.
TEST(AssetFiles, EveryPictureCarriesTheShapeItsPixelsHave) {
    size_t pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assetDir())) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = readAll(entry.path());
        const std::span<const uint8_t> data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
        // The facts come from the file's own record and the image from decoding the same bytes, so
        // the two shapes are found independently.
        const auto facts = core::readPngFacts(data);
        const auto image = core::decodePng(data);
        ASSERT_TRUE(facts && image);
        EXPECT_EQ(facts->width, image->width);
        EXPECT_EQ(facts->height, image->height);
        EXPECT_EQ(facts->shape, core::shapeOf(*image));
        ++pictures;
    }
    // A walk that met no pictures would pass the loop without checking anything; this sets a least
    // number seen.
    EXPECT_GT(pictures, imagesTheGameNames().size() / 2);
}

TEST(AssetFiles, BackgroundsFillTheScreenWithADistinctThemeEach) {
    std::vector<std::string> names = {"bg_mainscreen.png", "bg_levelscreen.png"};
    for (const content::LevelRecord& level : content::allLevels()) names.push_back(level.background());
    // A coarse 8 × 6 colour map of each picture; two themes must differ somewhere.
    std::map<std::string, std::vector<double>> maps;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Picture p = load(name);
        ASSERT_EQ(p.width, 1024);
        ASSERT_EQ(p.height, 768);
        // Six rows of eight cells, each 128 pixels square, with three colour sums per cell.
        std::vector<double> cells(8 * 6 * 3, 0.0);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                ASSERT_EQ(p.alpha(x, y), 255) << "see-through at " << x << "," << y;
                // Pixel (300, 200) lies in column 2 of row 1, which is cell 1 * 8 + 2 = 10, so its
                // red is added at index 30.
                const size_t cell = size_t((y / 128) * 8 + x / 128) * 3;
                // Dividing by the pixels in a cell and by 255 makes each sum the cell's mean
                // channel value, from 0 to 1.
                for (int c = 0; c < 3; ++c) cells[cell + size_t(c)] += p.at(x, y)[c] / (128.0 * 128 * 255);
            }
        maps[name] = cells;
    }
    // Starting b after a compares each pair once and no picture with itself.
    for (auto a = maps.begin(); a != maps.end(); ++a)
        for (auto b = std::next(a); b != maps.end(); ++b) {
            // The largest difference over all cells, where a cell's difference is the sum over its
            // three channels. One cell that is 0.1 apart in each channel gives 0.3 and is enough
            // to pass 0.25.
            double worst = 0;
            for (size_t i = 0; i < a->second.size(); i += 3)
                worst = std::max(worst, std::abs(a->second[i] - b->second[i]) + std::abs(a->second[i + 1] - b->second[i + 1]) +
                                            std::abs(a->second[i + 2] - b->second[i + 2]));
            EXPECT_GT(worst, 0.25) << a->first << " looks like " << b->first;
        }
}

struct ParticleCase {
    const char* file;
    bool endless;  // the screen sets the duration, but the file should already mean it
};

// Holds nothing of its own; it lets the same test run once for each ParticleCase.
class ParticleFile : public ::testing::TestWithParam<ParticleCase> {};

// Reads the file twice: first as plain XML, so that a missing key is reported by name, then
// through the engine's parser, to check the values the game gets.
TEST_P(ParticleFile, IsAPropertyListWithEveryKeyAndItsTexture) {
    const fs::path path = assetDir() / GetParam().file;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str())) << path;
    const pugi::xml_node dict = doc.child("plist").child("dict");
    ASSERT_TRUE(dict);
    std::map<std::string, pugi::xml_node> values;
    // In a property list's dict, keys and values alternate as siblings: the node after a key is
    // its value, and asking for the next sibling called key steps over that value.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
        values[key.text().get()] = key.next_sibling();

    const char* required[] = {"maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
                              "speedVariance", "gravityx", "gravityy", "particleLifespan",
                              "particleLifespanVariance", "startParticleSize", "startParticleSizeVariance",
                              "finishParticleSize", "finishParticleSizeVariance", "sourcePositionVariancex",
                              "sourcePositionVariancey", "blendFuncSource", "blendFuncDestination",
                              "textureFileName"};
    for (const char* key : required) EXPECT_TRUE(values.count(key)) << "missing " << key;
    for (const char* when : {"start", "finish"})
        for (const char* part : {"Color", "ColorVariance"})
            for (const char* channel : {"Red", "Green", "Blue", "Alpha"}) {
                const std::string key = std::string(when) + part + channel;
                // Stops here if the key is absent, because values[key] below would add an empty
                // entry for it.
                ASSERT_TRUE(values.count(key)) << "missing " << key;
                // A value without text reads as -1, which lies outside the range and fails the
                // check.
                const double v = values[key].text().as_double(-1);
                EXPECT_TRUE(v >= 0 && v <= 1) << key << " = " << v;
            }
    for (const char* key : {"blendFuncSource", "blendFuncDestination"}) {
        const int v = values[key].text().as_int(-1);
        EXPECT_TRUE(v == 0 || v == 1 || (v >= 0x300 && v <= 0x308)) << key << " = " << v;
    }

    // Read back through the engine's own parser, as the game will.
    const auto list = core::PropertyList::parse(readAll(path));
    ASSERT_TRUE(list);
    const core::ParticleDef def = core::ParticleDef::from(*list);
    EXPECT_EQ(def.emitterType, 0) << "gravity emitter";
    EXPECT_GT(def.maxParticles, 0);
    EXPECT_GT(def.lifespan, 0);
    EXPECT_GT(def.startSize, 0);
    EXPECT_LT(def.gravityY, 0) << "things fall down";
    // A negative duration stands for an emitter that never ends.
    EXPECT_EQ(def.duration < 0, GetParam().endless);
    const Picture texture = load(def.textureFileName);
    EXPECT_GT(texture.width, 0) << def.textureFileName;
}

// The test names are chosen by the endless flag alone and must be unique, so a third file needs
// another way to get its name.
INSTANTIATE_TEST_SUITE_P(AssetFiles, ParticleFile,
                         ::testing::Values(ParticleCase{"fallingConfeti.plist", true}, ParticleCase{"fruit.plist", false}),
                         [](const auto& info) { return std::string(info.param.endless ? "Confetti" : "FruitBurst"); });

TEST(AssetFiles, ConfettiFallsAcrossTheWholeWidthAndTheBurstIsShort) {
    // A file that does not parse yields a default ParticleDef, so the checks below then judge
    // default values.
    auto def = [](const char* file) {
        auto list = core::PropertyList::parse(readAll(assetDir() / file));
        return list ? core::ParticleDef::from(*list) : core::ParticleDef{};
    };
    const core::ParticleDef confetti = def("fallingConfeti.plist");
    // Emitted from the top centre, so ±512 spans the screen.
    EXPECT_GE(confetti.sourceVarianceX, 450);
    EXPECT_LE(confetti.sourceVarianceX, 560);
    // The angle is in degrees with y pointing up: 270 gives a sine of -1, straight down, and the
    // limit admits directions between 210 and 330.
    EXPECT_LT(std::sin(confetti.angle * std::numbers::pi / 180), -0.5) << "starts moving down";
    // Long enough a life to reach the bottom edge from y = 700.
    const double t = confetti.lifespan, v = confetti.speed, g = -confetti.gravityY;
    // Distance fallen in one lifespan, taking the start as straight down. A speed of 100, a pull
    // of 60 and a life of 4 seconds would give 400 + 480 = 880, which is enough.
    EXPECT_GT(v * t + g * t * t / 2, 700);

    const core::ParticleDef fruit = def("fruit.plist");
    // The sum is the longest life a particle can draw, so the limit holds for the slowest to
    // vanish and not just for the average.
    EXPECT_LE(fruit.lifespan + fruit.lifespanVariance, 1.5);
    EXPECT_GE(fruit.angleVariance, 90) << "bursts out in all directions";
}

// The browser's first package carries the first frame's pictures in the game's run form
// (hosts/web/page/texels.mjs writes it): each must decode to exactly the texels libpng gives the
// pack's PNG, with the PNG's chunk as its shape. Skipped without a browser build.
TEST(AssetFiles, TheBrowsersRunFormPicturesAreThePacksPngsTexelForTexel) {
    // The environment variable wins over the directory compiled in; unset or empty, it falls back
    // to that.
    const char* web = std::getenv("WEB_BUILD_DIR");
    const fs::path package = fs::path(web && *web ? web : WEB_BUILD_DIR) / "site" / "shape-puzzle.data";
    if (!fs::exists(package)) GTEST_SKIP() << "no browser build at " << package;
    const std::string bytes = readAll(package);
    // The package is a four-byte length, a JSON index of that length, then the files' bytes back
    // to back in index order. With an index of 100 bytes the first file starts at 104.
    ASSERT_GE(bytes.size(), 4u);
    uint32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);  // little-endian, as is this machine
    // The length is checked before it is used to cut out the index.
    ASSERT_LE(size_t(length) + 4, bytes.size());
    const auto index = nlohmann::json::parse(bytes.substr(4, length));
    size_t offset = 4 + length, runForm = 0;
    for (const auto& entry : index) {
        const std::string name = entry[0];
        const size_t size = entry[1];
        ASSERT_LE(offset + size, bytes.size()) << name;
        const std::span<const uint8_t> data{reinterpret_cast<const uint8_t*>(bytes.data()) + offset, size};
        // Moves on before the run-form test, so that entries skipped below still count towards the
        // next one's place.
        offset += size;
        if (!core::isRunForm(data)) continue;
        SCOPED_TRACE(name);
        ++runForm;
        core::ImageShape shape;
        std::string why;
        const auto runs = core::decodeRuns(data, &why, SIZE_MAX, &shape);
        ASSERT_TRUE(runs) << why;
        const std::string png = readAll(assetDir() / name);
        const std::span<const uint8_t> pngData{reinterpret_cast<const uint8_t*>(png.data()), png.size()};
        const auto decoded = core::decodePng(pngData);
        const auto facts = core::readPngFacts(pngData);
        ASSERT_TRUE(decoded && facts);
        EXPECT_EQ(runs->width, decoded->width);
        EXPECT_EQ(runs->height, decoded->height);
        // An opaque picture decodes as RGB: libpng's with the alphas (all 255) left out.
        std::vector<uint8_t> want = decoded->rgba;
        // Drops every fourth byte to match the three-channel form, checking on the way that each
        // alpha left out really is 255.
        if (runs->channels == 3) {
            std::vector<uint8_t> rgb;
            for (size_t i = 0; i < want.size(); i += 4) {
                EXPECT_EQ(want[i + 3], 255);
                rgb.insert(rgb.end(), want.begin() + long(i), want.begin() + long(i) + 3);
            }
            want = std::move(rgb);
        }
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message instead of both
        // texel arrays.
        EXPECT_TRUE(runs->rgba == want) << "texels differ from libpng's";
        EXPECT_EQ(shape, facts->shape);
    }
    // The sizes in the index have to account for the whole package, with no bytes left over at the
    // end.
    EXPECT_EQ(offset, bytes.size());
    EXPECT_GE(runForm, 1u) << "the first package carries no picture in the run form";
}

TEST(AssetFiles, GeneratorWritesTheSameBytesEveryRun) {
    // The process id keeps runs at the same time apart, and clearing the folder first keeps
    // leftovers out of the file list.
    const fs::path again = fs::temp_directory_path() / ("assetgen-again-" + std::to_string(::getpid()));
    fs::remove_all(again);
    // Both paths are quoted so that the shell keeps a path with spaces in one piece.
    const std::string command = std::string("\"") + ASSETGEN_PATH + "\" \"" + again.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::set<std::string> built, rebuilt;
    // The voices sit in folders of their own: every file below the pack counts.
    auto list = [](const fs::path& root, std::set<std::string>& into) {
        // Paths are stored relative to their root, so the same file has the same name in both
        // sets.
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) into.insert(e.path().lexically_relative(root).string());
    };
    list(assetDir(), built);
    list(again, rebuilt);
    // Comparing the sets finds files that only one side has; the loop then goes through the new
    // files and compares their contents.
    EXPECT_EQ(built, rebuilt);
    for (const std::string& name : rebuilt)
        EXPECT_TRUE(readAll(assetDir() / name) == readAll(again / name)) << name << " changed between runs";
    fs::remove_all(again);
}

}  // namespace
