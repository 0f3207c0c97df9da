#pragma once
// Pictures of the parents' corner: its button on the main screen, the gate, the options
// screen and the ring that fills while a locked back button is held. This is the one place
// in the game with words, so the words are drawn here, as pictures.

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace assetgen {

struct NamedPicture {
    std::string file;
    int width = 0, height = 0;
    std::function<void(Canvas&)> draw;
};

std::vector<NamedPicture> parentsPictures();

}  // namespace assetgen
