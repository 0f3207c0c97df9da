/*
 * Finds the asset folder, decodes its PNGs to RGBA and supplies the names and boxes the tests
 * measure with. load resolves a name against assetDir and passes it to loadFile, which turns a
 * decode error into a test failure and an empty picture, so the caller keeps running. Level
 * picture names come from the level table and follow its piece counts.
 */
#include "asset_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "content/level_table.h"

namespace asset_test {

std::filesystem::path assetDir() {
    const char* dir = std::getenv("SHAPE_PUZZLE_ASSETS");
    // A variable set to nothing counts as unset; the fallback is relative to the working
    // directory.
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path("assets");
}

Picture load(const std::string& name) { return loadFile(assetDir() / name); }

Picture loadFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << name << ": " << png.message;
        return p;
    }
    png.format = PNG_FORMAT_RGBA;
    p.width = int(png.width);
    p.height = int(png.height);
    // The size macro reads the format, so that is set first: at 4 bytes a pixel, 10 × 5 needs 200.
    p.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, p.rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << name << ": " << png.message;
        png_image_free(&png);
        // p already has its size and buffer here, so a fresh, empty picture goes back instead.
        return {};
    }
    return p;
}

std::vector<std::string> imagesTheGameNames() {
    std::vector<std::string> names = {"bg_mainscreen.png", "title.png",     "btnPlay.png",  "bg_levelscreen.png",
                                      "btnBack.png",       "star_light.png", "star_dark.png", "sidepanel.png",
                                      "btnNext.png"};
    for (int n = 1; n <= content::kLevelCount; ++n) names.push_back("level" + std::to_string(n) + ".png");
    for (const content::LevelRecord& level : content::allLevels()) {
        names.push_back(level.background());
        for (int k = 1; k <= level.pieceCount; ++k) {
            names.push_back(level.pieceImage(k));
            names.push_back(level.targetImage(k));
        }
    }
    for (int k = 1; k <= 4; ++k) {
        names.push_back("balloon" + std::to_string(k) + ".png");
        for (int f = 1; f <= 5; ++f) names.push_back("balloon" + std::to_string(k) + "_" + std::to_string(f) + ".png");
    }
    return names;
}

std::vector<std::string> soundsTheGameNames() {
    return {"play_btn_click.mp3", "nextPreviousBtnClick.mp3", "levelButtonClick.wav", "pickShape.mp3",
            "rightShape.mp3",     "wrongShape.mp3",           "level_comp.mp3",       "pop.mp3"};
}

std::vector<std::string> particleFilesTheGameNames() { return {"fallingConfeti.plist", "fruit.plist"}; }

Box boxAround(double x, double y, double w, double h, double scale, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    // Absolute values make a tilt of either sign give the same box: 100 × 40 turned by 90 degrees
    // has half-sizes 20 and 50.
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hw = (w * c + h * s) * scale / 2, hh = (w * s + h * c) * scale / 2;
    return {x - hw, y - hh, x + hw, y + hh};
}

}  // namespace asset_test
