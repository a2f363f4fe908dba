// The program's pictures by resource number, with the sizes the screens
// draw them at. The pictures themselves are PNG files compiled in
// (gui/bitmaps/<id>.png, gui/icons/<id>.png); art/MakePictures.cpp draws them.
#pragma once

#include <vector>

namespace resources {

struct Picture {
    unsigned id;
    bool icon;
    int width;
    int height;
    const char* what;
};

const std::vector<Picture>& Pictures();

} // namespace resources
