// The application icon (icon resource 128): a magnetic stripe card, drawn by
// the program itself at the usual icon sizes. The same drawing, written as
// SVG and as PNG files, is the icon that the desktop shows for the program.
#pragma once

#include <string>

class QIcon;
class QImage;

namespace res {

inline constexpr int IDR_MAINFRAME = 128;

// The icon in 16, 32 and 48 pixel sizes. Needs the GUI application to be up
// (pixmaps cannot exist before it); returns a null icon otherwise.
QIcon AppIcon();

// The icon drawn into a square image of the given size (1 to 1024 pixels;
// a null image otherwise). Needs no application object.
QImage AppIconImage(int size);

// The same drawing as an SVG document of 256 by 256 units.
std::string AppIconSvg();

}  // namespace res
