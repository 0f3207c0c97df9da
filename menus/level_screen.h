#pragma once
// Level select: a button per level in four rows, a star on each finished one, and a way back.

#include <array>

#include "app/screen_layer.h"
#include "content/level_table.h"

namespace game {

class LevelScreen final : public ScreenLayer {
public:
    bool init();
    void goToLevelScreen();
    void goBackToMainScreen();

    void touchesBegan(core::TouchSet touches) override;
    void backKeyPressed() override;
    // Only a held back button (child lock) needs these.
    void touchesMoved(core::TouchSet touches) override;
    void touchesEnded(core::TouchSet touches) override;
    void touchesCancelled(core::TouchSet touches) override;
    std::string_view screenName() const override { return "LevelScreen"; }
    // The 17 level buttons in order, then the back button.
    std::vector<FocusSpot> focusSpots() const override;

    int chosenLevel = 0;
    core::Sprite* backButton = nullptr;
    std::array<core::Sprite*, content::kLevelCount> levelButtons{};
    std::array<core::Sprite*, content::kLevelCount> completionStars{};
    core::Sprite* saveSign = nullptr;  // only while progress cannot be saved
};

}  // namespace game
