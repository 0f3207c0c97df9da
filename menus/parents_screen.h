#pragma once
// The parents' corner: one large row per option, each with an icon, a short line and its
// state at the right end. A touch on a row changes that option, stores it and flushes at
// once. The back button and the Back key return to the main screen.

#include <array>
#include <string>

#include "app/screen_layer.h"

namespace game {

class ParentsScreen final : public ScreenLayer {
public:
    enum Row { GentleDrops, Hints, KeepShape, ChildLock, ShortCelebration, Volume, StartAfresh, kRowCount };

    bool init();
    void touchesBegan(core::TouchSet touches) override;
    void backKeyPressed() override;
    std::string_view screenName() const override { return "ParentsScreen"; }

    // What a touch on `row` does.
    void touchRow(Row row);
    // The picture row `row` shows for the stored options.
    std::string rowImage(Row row) const;

    core::Sprite* backButton = nullptr;
    core::Sprite* saveProblem = nullptr;  // the sentence under the rows, while saving fails
    std::array<core::Sprite*, kRowCount> rows{};
    // Start afresh asks once more, on the same row, before it clears anything.
    bool confirmingAfresh = false;
    bool clearedAfresh = false;

private:
    void showRow(Row row);
    void showSaveProblem();
};

}  // namespace game
