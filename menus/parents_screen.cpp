#include "parents_screen.h"

#include <filesystem>

#include "app/play_rules.h"
#include "app/save_problem_picture.h"
#include "app/screens.h"
#include "engine/core/sound_engine.h"

namespace game {
namespace {

constexpr float kFirstRowY = 600, kRowStep = 84, kRowX = 540;
constexpr core::Vec2 kPageButton{930, 700};

}  // namespace

std::unique_ptr<core::Scene> parentsScene() { return sceneWith<ParentsScreen>(); }

core::Vec2 ParentsScreen::rowPlace(size_t index) {
    return {kRowX, kFirstRowY - kRowStep * float(index % kRowsPerPage)};
}

bool ParentsScreen::init() {
    initLayout();
    addSprite("bg_parents.png", windowCentre(), 0);
    addSprite("parentsTitle.png", place(kRowX, 700), 1);
    backButton = &addSprite("btnBack.png", place(70, 690), 1);
    if (kParentsPages > 1) pageButton = &addSprite(parentsPagePicture(0), place(kPageButton.x, kPageButton.y), 1);
    showPage(0);
    showSaveProblem();
    return true;
}

void ParentsScreen::showPage(size_t shown) {
    page = shown % kParentsPages;
    for (size_t i = 0; i < kParentsRows.size(); ++i) {
        const bool onPage = i / kRowsPerPage == page;
        if (!onPage && rows[i]) {
            rows[i]->removeFromParent();
            rows[i] = nullptr;
        } else if (onPage && !rows[i]) {
            const core::Vec2 at = rowPlace(i);
            rows[i] = &addSprite(rowImage(i), place(at.x, at.y), 1);
        }
    }
    if (pageButton) {
        const std::string image = parentsPagePicture(page);
        pageButton->setTexture(engine().textures().get(image), image);
    }
}

core::Sprite* ParentsScreen::row(std::string_view name) const {
    const size_t i = parentsRowIndex(name);
    return i < rows.size() ? rows[i] : nullptr;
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

std::string ParentsScreen::rowImage(size_t index) const {
    const ParentsRowDef& def = kParentsRows[index];
    if (def.kind != RowKind::Afresh) return parentsRowPicture(def, parentsRowValue(engine().settings(), def));
    if (confirmingAfresh) return "parentsRow_afresh_confirm.png";
    return clearedAfresh ? "parentsRow_afresh_done.png" : "parentsRow_afresh.png";
}

void ParentsScreen::showRow(size_t index) {
    if (!rows[index]) return;
    const std::string image = rowImage(index);
    rows[index]->setTexture(engine().textures().get(image), image);
}

void ParentsScreen::touchRow(size_t index) {
    auto& settings = engine().settings();
    const ParentsRowDef& def = kParentsRows[index];
    const int value = parentsRowValue(settings, def);
    switch (def.kind) {
        case RowKind::Toggle: storeParentOption(settings, def.key, value ? 0 : 1); break;
        case RowKind::Choice: storeParentOption(settings, def.key, int((size_t(value) + 1) % def.choiceCount())); break;
        case RowKind::Afresh:
            if (!confirmingAfresh) {
                confirmingAfresh = true;
                clearedAfresh = false;
                break;
            }
            // On purpose: a star is otherwise never taken back, from any copy of the settings.
            settings.clearCompletions();
            settings.flush();
            confirmingAfresh = false;
            clearedAfresh = true;
            break;
    }
    if (def.kind != RowKind::Afresh && confirmingAfresh) {
        confirmingAfresh = false;
        showRow(parentsRowIndex("afresh"));
    }
    showSaveProblem();
    if (def.engineOption) applyEngineOptions(engine(), currentParentOptions());
    showRow(index);
}

void ParentsScreen::touchesBegan(core::TouchSet touches) {
    reduceTouch(touches);
    if (backButton->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        engine().replaceScene(mainScreenScene());
        return;
    }
    if (pageButton && pageButton->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        showPage(page + 1);
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i] || !rows[i]->boundingBox().contains(touchPoint)) continue;
        touchRow(i);
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        return;
    }
}

void ParentsScreen::backKeyPressed() { engine().replaceScene(mainScreenScene()); }

}  // namespace game
