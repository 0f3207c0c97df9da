// The other side of screens.h, for the boundary checks: a library linked alone against these
// proves it takes nothing else from the library it stands in for.

#include "app/screens.h"

namespace game {

#ifdef SHAPE_STUB_MENUS
std::unique_ptr<core::Scene> mainScreenScene() { return nullptr; }
std::unique_ptr<core::Scene> levelSelectScene() { return nullptr; }
std::unique_ptr<core::Scene> parentsGateScene() { return nullptr; }
std::unique_ptr<core::Scene> parentsScene() { return nullptr; }
#endif

#ifdef SHAPE_STUB_LEVELS
std::unique_ptr<core::Scene> levelScene(int) { return nullptr; }
#endif

}  // namespace game
