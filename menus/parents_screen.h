#pragma once
// The parents' corner: one large row per option (menus/parents_rows.h), each with an icon, a
// short line and its state at the right end, seven to a page. A touch on a row changes that
// option, stores it and flushes at once. With more rows than a page holds, an arrow at the top
// right turns the page. The back button and the Back key return to the main screen.

#include <string>
#include <vector>

#include "app/screen_layer.h"
#include "parents_rows.h"

namespace game {

class ParentsScreen final : public ScreenLayer {
public:
    bool init();
    void touchesBegan(core::TouchSet touches) override;
    void touchesMoved(core::TouchSet touches) override;
    void touchesEnded(core::TouchSet touches) override;
    void touchesCancelled(core::TouchSet touches) override;
    void backKeyPressed() override;
    std::string_view screenName() const override { return "ParentsScreen"; }
    void assetsAdded() override;

    // What a touch on row `index` of kParentsRows does.
    void touchRow(size_t index);
    // The picture row `index` shows for the stored options.
    std::string rowImage(size_t index) const;
    // The sprite of the row called `name` while its page shows, else null.
    core::Sprite* row(std::string_view name) const;
    // Shows page `page` (0-based) of the rows.
    void showPage(size_t page);

    // Where row `index` stands on its page, in design units.
    static core::Vec2 rowPlace(size_t index);

    core::Sprite* title = nullptr;
    core::Sprite* backButton = nullptr;
    core::Sprite* pageButton = nullptr;   // only with more than one page
    core::Sprite* saveProblem = nullptr;  // the sentence under the rows, while saving fails
    std::vector<core::Sprite*> rows = std::vector<core::Sprite*>(kParentsRows.size());  // null off the page
    size_t page = 0;
    // Start afresh clears every star only after a hold of kTuning.afreshHold on its row, while
    // a ring fills at the row's end; lifting early does nothing. After it, while no new star is
    // earned, the row offers the stars back (a touch), from the copy kept in the store.
    bool offersStarsBack() const;
    bool clearedAfresh = false;  // on this screen: progress went down on purpose
    bool restoredStars = false;  // … and came back on purpose

private:
    void showRow(size_t index);
    void holdAfresh(size_t index);
    void showSaveProblem();
    int language() const;  // the screen's words: the chosen language, else the device's
    void showLanguage();
};

}  // namespace game
