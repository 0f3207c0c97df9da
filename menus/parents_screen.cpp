#include "parents_screen.h"

#include <filesystem>

#include "app/play_rules.h"
#include "app/save_problem_picture.h"
#include "app/screens.h"
#include "content/parents_words.h"
#include "engine/core/sound_engine.h"

namespace game {
namespace {

constexpr float kFirstRowY = 600, kRowStep = 84, kRowX = 540;
constexpr core::Vec2 kPageButton{930, 700};
constexpr float kRingFromCentre = 360;  // the hold ring sits at the row's right end

}  // namespace

std::unique_ptr<core::Scene> parentsScene() { return sceneWith<ParentsScreen>(); }

core::Vec2 ParentsScreen::rowPlace(size_t index) {
    return {kRowX, kFirstRowY - kRowStep * float(index % kRowsPerPage)};
}

bool ParentsScreen::init() {
    initLayout();
    addSprite("bg_parents.png", windowCentre(), 0);
    title = &addSprite(pictureOr(content::localizedPicture("parentsTitle.png", language()), "parentsTitle.png"), place(kRowX, 700), 1);
    backButton = &addSprite("btnBack.png", place(70, 690), 1);
    if (kParentsPages > 1) pageButton = &addSprite(parentsPagePicture(0), place(kPageButton.x, kPageButton.y), 1);
    showPage(0);
    showSaveProblem();
    return true;
}

// The browser brings a language's words after the screen may have shown English ones.
void ParentsScreen::assetsAdded() {
    showLanguage();
    showSaveProblem();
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
    // The sentence in the screen's language, else in English, else the general one.
    const auto drawn = [](const std::string& file) {
        return std::filesystem::exists(engine().textures().root() / file);
    };
    const std::string english = saveProblemPicture(settings.saveProblem());
    std::string image = content::localizedPicture(english, language());
    if (!drawn(image)) image = drawn(english) ? english : content::localizedPicture(kSaveProblemFallback, language());
    if (!drawn(image)) image = kSaveProblemFallback;
    if (!saveProblem) saveProblem = &addSprite(image, place(kRowX, 28), 1);
    saveProblem->setTexture(engine().textures().get(image), image);
}

std::string ParentsScreen::rowImage(size_t index) const {
    const ParentsRowDef& def = kParentsRows[index];
    const std::string file = def.kind != RowKind::Afresh ? parentsRowPicture(def, parentsRowValue(engine().settings(), def))
                             : offersStarsBack()        ? "parentsRow_afresh_back.png"
                                                        : "parentsRow_afresh.png";
    return pictureOr(content::localizedPicture(file, language()), file);
}

int ParentsScreen::language() const { return chosenLanguage(currentParentOptions()); }

// After the Language row: the whole screen in the new language.
void ParentsScreen::showLanguage() {
    const std::string image = pictureOr(content::localizedPicture("parentsTitle.png", language()), "parentsTitle.png");
    title->setTexture(engine().textures().get(image), image);
    for (size_t i = 0; i < rows.size(); ++i) showRow(i);
}

// The stars of the last Start afresh come back only while no star has been earned since: after
// that, bringing them back would not be the game as it was.
bool ParentsScreen::offersStarsBack() const {
    const auto& settings = engine().settings();
    if (!settings.hasKept()) return false;
    for (const auto& [key, value] : settings.values())
        if (core::isCompletionKey(key) && value == 1) return false;
    return true;
}

void ParentsScreen::holdAfresh(size_t index) {
    const core::Vec2 ringAt = place(kRowX + kRingFromCentre, rowPlace(index).y);
    startHold(*rows[index], kTuning.afreshHold, [this, index] {
        auto& settings = engine().settings();
        // A copy from an earlier Start afresh is out of date (a star was earned since): this
        // clear's copy replaces it rather than joining it.
        if (settings.hasKept()) {
            std::vector<std::string> kept;
            for (const auto& [key, value] : settings.values())
                if (key.starts_with(core::kKeptPrefix) && value == 1) kept.push_back(key);
            for (const std::string& key : kept) settings.setInt(key, 0);
            settings.flush();
        }
        // On purpose: a star is otherwise never taken back, from any copy of the settings.
        settings.clearCompletions();
        settings.flush();
        clearedAfresh = true;
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        showSaveProblem();
        showRow(index);
    }, ringAt, 0.5f);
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
            // A touch only brings the stars back; clearing them takes the hold (holdAfresh).
            if (!offersStarsBack()) return;
            settings.restoreKept();
            settings.flush();
            restoredStars = true;
            break;
    }
    showSaveProblem();
    if (def.engineOption) applyEngineOptions(engine(), currentParentOptions());
    if (def.key == option_key::kLanguage) showLanguage();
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
        if (kParentsRows[i].kind == RowKind::Afresh && !offersStarsBack()) return holdAfresh(i);
        touchRow(i);
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        return;
    }
}

void ParentsScreen::touchesMoved(core::TouchSet touches) { moveDuringHold(touches); }
void ParentsScreen::touchesEnded(core::TouchSet touches) { releaseHold(touches); }
void ParentsScreen::touchesCancelled(core::TouchSet touches) { releaseHold(touches); }

void ParentsScreen::backKeyPressed() { engine().replaceScene(mainScreenScene()); }

}  // namespace game
