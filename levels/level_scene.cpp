// Temporary until the level scene lands.
#include "app/screens.h"

namespace game {
std::unique_ptr<core::Scene> levelScene(int) { return nullptr; }
}  // namespace game
