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
    if (face == nullptr) {
        return {};
    }
    // A drop-down list's name is its value; a screen reader names it by the
    // label it is labelled by, or a list without one by its description.
    if (face->role() == QAccessible::ComboBox) {
        const auto labels = face->relations(QAccessible::Label);
        if (!labels.isEmpty()) {
            std::string label = labels.front().first->text(QAccessible::Name).toStdString();
            while (!label.empty() && (label.back() == ':' || label.back() == ' ')) {
                label.pop_back();
            }
            return label;
        }
        return face->text(QAccessible::Description).toStdString();
    }
    return face->text(QAccessible::Name).toStdString();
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
