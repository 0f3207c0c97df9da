#pragma once
// The application object: configures the engine once at launch and starts the main screen.

#include "engine/core/application.h"

namespace game {

class GameApp final : public core::Application {
public:
    bool launched() override;
    void enteredBackground() override;
    void willEnterForeground() override;
};

}  // namespace game
