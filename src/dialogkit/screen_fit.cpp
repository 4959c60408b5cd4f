// Fitting top-level windows on their screen (see screen_fit.h).
#include "dialogkit/screen_fit.h"

#include "dialogkit/dialog_units.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

// The smallest scale a font is taken down to: below it text is no longer
// readable, and a window that still does not fit is placed at the top left.
constexpr double kSmallestScale = 0.5;
constexpr double kScaleStep = 0.05;

bool Fits(const DialogTemplate& tpl, const QRect& area)
{
    const BaseUnits units = BaseUnitsOf(DialogFont(tpl));
    const int width = DuToPixels(tpl.cx, units.cx, 4) + 2 * kBorderRoom;
    const int height = DuToPixels(tpl.cy, units.cy, 8) + kTitleBarRoom + kBorderRoom;
    return width <= area.width() && height <= area.height();
}

}  // namespace

QScreen* ScreenFor(QWidget* parent)
{
    if (parent != nullptr && parent->screen() != nullptr) {
        return parent->screen();
    }
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos())) {
        return under;
    }
    return QGuiApplication::primaryScreen();
}

void FitDialogFont(const DialogTemplate& tpl, QScreen* screen)
{
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    double scale = DialogFontScale();
    while (!Fits(tpl, area) && scale - kScaleStep >= kSmallestScale) {
        scale -= kScaleStep;
        SetDialogFontScale(scale);
    }
}

void PlaceOnScreen(QWidget* window, QScreen* screen)
{
    if (window == nullptr || screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = window->size();
    // The frame's outer size. The window's own area is placed (not its
    // frame, as move() would): the window system then puts the frame
    // around it, whatever size the frame turns out to be.
    const int frameWidth = size.width() + 2 * kBorderRoom;
    const int frameHeight = size.height() + kTitleBarRoom + kBorderRoom;
    const int x = area.left() + kBorderRoom + std::max(0, (area.width() - frameWidth) / 2);
    const int y = area.top() + kTitleBarRoom + std::max(0, (area.height() - frameHeight) / 2);
    window->setGeometry(QRect(QPoint(x, y), size));
}

}  // namespace ui
