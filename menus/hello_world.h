#pragma once
// The main screen: the title drops in, confetti falls, and a pulsing Play button leads on.

#include "app/screen_layer.h"
#include "engine/core/particle_system.h"

namespace game {

class HelloWorld final : public ScreenLayer {
public:
    bool init();
    void goToPlayArea();

    void touchesBegan(core::TouchSet touches) override;
    void touchesMoved(core::TouchSet touches) override;
    void touchesEnded(core::TouchSet touches) override;
    void touchesCancelled(core::TouchSet touches) override;
    void backKeyPressed() override;
    std::string_view screenName() const override { return "HelloWorld"; }
    std::vector<FocusSpot> focusSpots() const override;

    core::ParticleSystem* confetti = nullptr;  // none on the calm screen
    core::Sprite* calmGlow = nullptr;          // the calm screen's light in its place
    core::Sprite* playButton = nullptr;
    core::Sprite* backgroundSprite = nullptr;
    core::Sprite* titleSprite = nullptr;
    // The way into the parents' corner, small and plain, in the bottom-left corner: held for
    // kTuning.padlockHold while a ring fills, it opens the gate; a tap does nothing. While it rests
    // after a wrong answer it is greyed, a grey ring empties, and it answers nothing.
    core::Sprite* parentsButton = nullptr;
    core::Sprite* restRing = nullptr;  // while the padlock rests

private:
    void showRest();
};

}  // namespace game
