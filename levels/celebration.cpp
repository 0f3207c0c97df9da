/*
 * Gives the celebration's shared values their single definition, zero at start.
 */
#include "celebration.h"

namespace game {

int balloonCounter = 0;
int selectedBalloon = 0;

}  // namespace game
