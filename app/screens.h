#pragma once
// The screen graph: each screen starts the next through these, so menus and levels need not
// know each other's classes.

#include <memory>

#include "engine/core/layer.h"

namespace game {

std::unique_ptr<core::Scene> mainScreenScene();   // menus/
std::unique_ptr<core::Scene> levelSelectScene();  // menus/
std::unique_ptr<core::Scene> parentsGateScene();  // menus/
std::unique_ptr<core::Scene> parentsScene();      // menus/
// Level 1 … 17; nullptr for any other number.
std::unique_ptr<core::Scene> levelScene(int number);  // levels/

}  // namespace game
