// Keys as a person presses them (see keyboard.h).
#include "support/keyboard.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>
#include <QWidget>

namespace testsupport {

QWidget* FocusOf(QWidget* window) { return window == nullptr ? nullptr : window->window()->focusWidget(); }

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget* focus = FocusOf(window)) {
        QTest::keyClick(focus, key, modifiers);
    }
}

std::string AccessibleName(QWidget* w)
{
    if (w == nullptr) {
        return {};
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face == nullptr ? std::string() : face->text(QAccessible::Name).toStdString();
}

std::string FocusName(QWidget* window) { return AccessibleName(FocusOf(window)); }

std::vector<std::string> TabCycle(QWidget* window, bool backwards)
{
    std::vector<std::string> names;
    QWidget* start = FocusOf(window);
    if (start == nullptr) {
        return names;
    }
    names.push_back(AccessibleName(start));
    for (int i = 0; i < 100; ++i) {
        Press(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = FocusOf(window);
        if (now == start || now == nullptr) {
            break;
        }
        names.push_back(AccessibleName(now));
    }
    return names;
}

}  // namespace testsupport
