#include "parents_screen.h"

#include <filesystem>

#include "app/play_rules.h"
#include "app/save_problem_picture.h"
#include "app/screens.h"
#include "content/level_table.h"
#include "engine/core/format.h"
#include "engine/core/sound_engine.h"

namespace game {
namespace {

constexpr float kFirstRowY = 600, kRowStep = 84, kRowX = 540;

struct ToggleRow {
    const char* picture;
    std::string_view key;
    bool ParentOptions::*field;
};
constexpr std::array<ToggleRow, 5> kToggles{{
    {"gentle", option_key::kGentleDrops, &ParentOptions::gentleDrops},
    {"hints", option_key::kHints, &ParentOptions::hints},
    {"shape", option_key::kKeepShape, &ParentOptions::keepShape},
    {"lock", option_key::kChildLock, &ParentOptions::childLock},
    {"short", option_key::kShortCelebration, &ParentOptions::shortCelebration},
}};

}  // namespace

std::unique_ptr<core::Scene> parentsScene() { return sceneWith<ParentsScreen>(); }

bool ParentsScreen::init() {
    initLayout();
    addSprite("bg_parents.png", windowCentre(), 0);
    addSprite("parentsTitle.png", place(kRowX, 700), 1);
    backButton = &addSprite("btnBack.png", place(70, 690), 1);
    for (int r = 0; r < kRowCount; ++r)
        rows[size_t(r)] = &addSprite(rowImage(Row(r)), place(kRowX, kFirstRowY - kRowStep * float(r)), 1);
    showSaveProblem();
    return true;
}

// A line under the rows while the settings store cannot save, saying why; gone once it can.
void ParentsScreen::showSaveProblem() {
    const auto& settings = engine().settings();
    if (!settings.saveFailed()) {
        if (saveProblem) saveProblem->removeFromParent();
        saveProblem = nullptr;
        return;
    }
    std::string image = saveProblemPicture(settings.saveProblem());
    if (!std::filesystem::exists(engine().textures().root() / image)) image = kSaveProblemFallback;
    if (!saveProblem) saveProblem = &addSprite(image, place(kRowX, 28), 1);
    saveProblem->setTexture(engine().textures().get(image), image);
}

std::string ParentsScreen::rowImage(Row row) const {
    const ParentOptions o = currentParentOptions();
    if (row < Volume) {
        const ToggleRow& t = kToggles[size_t(row)];
        return std::string("parentsRow_") + t.picture + (o.*t.field ? "_on" : "_off") + ".png";
    }
    if (row == Volume) {
        static const char* const words[] = {"full", "quiet", "off"};
        return std::string("parentsRow_volume_") + words[int(o.volume)] + ".png";
    }
    if (confirmingAfresh) return "parentsRow_afresh_confirm.png";
    return clearedAfresh ? "parentsRow_afresh_done.png" : "parentsRow_afresh.png";
}

void ParentsScreen::showRow(Row row) {
    const std::string image = rowImage(row);
    rows[size_t(row)]->setTexture(engine().textures().get(image), image);
}

void ParentsScreen::touchRow(Row row) {
    auto& settings = engine().settings();
    ParentOptions o = currentParentOptions();
    if (row < Volume) {
        const ToggleRow& t = kToggles[size_t(row)];
        storeParentOption(settings, t.key, o.*t.field ? 0 : 1);
    } else if (row == Volume) {
        storeParentOption(settings, option_key::kVolume, (int(o.volume) + 1) % 3);
    } else if (!confirmingAfresh) {
        confirmingAfresh = true;
        clearedAfresh = false;
    } else {
        // Absent and 0 both read as not finished; 0 also wins over a copy merged from disk.
        for (int n = 1; n <= content::kLevelCount; ++n) {
            const std::string key = core::numbered("Level", n);
            if (settings.getInt(key) != 0) settings.setInt(key, 0);
        }
        settings.flush();
        confirmingAfresh = false;
        clearedAfresh = true;
    }
    if (row != StartAfresh && confirmingAfresh) {
        confirmingAfresh = false;
        showRow(StartAfresh);
    }
    showSaveProblem();
    if (row == Volume || row == KeepShape) applyEngineOptions(engine(), currentParentOptions());
    showRow(row);
}

void ParentsScreen::touchesBegan(core::TouchSet touches) {
    reduceTouch(touches);
    if (backButton->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        engine().replaceScene(mainScreenScene());
        return;
    }
    for (int r = 0; r < kRowCount; ++r) {
        if (!rows[size_t(r)]->boundingBox().contains(touchPoint)) continue;
        touchRow(Row(r));
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        return;
    }
}

void ParentsScreen::backKeyPressed() { engine().replaceScene(mainScreenScene()); }

}  // namespace game
