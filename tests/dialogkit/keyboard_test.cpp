// The dialog layer from the keyboard: Tab goes through the Tab stops in
// template order and enters a radio group at its checked button (or its
// first); the arrow keys move within a group from a button and check an
// automatic radio button they move to, as a click; Space clicks the focused
// button; the wheel changes a drop-down list only when it has the focus.
#include "ui_test_util.h"

#include "support/keyboard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace {

using testsupport::FocusName;
using testsupport::Press;
using testsupport::TabCycle;
using uitest::Probe;
using uitest::RunModal;
using Names = std::vector<std::string>;

TEST(Keyboard, TabGoesThroughTheTabStopsAndEntersARadioGroupAtItsCheckedButton)
{
    Probe dlg(uitest::SampleTemplate());
    RunModal(dlg, [&](ui::ModalView&) {
        dlg.SetFocusTo(ui::IDOK);
        // One stop per radio group; the disabled and the hidden button and
        // the labels, group box and icon are none.
        const Names none = {"OK", "Cancel", "Push", "Plain check", "Auto check",  "A1", "B1",
                            "S1", "S2",     "Name", "Test Report", "Device name", "",   ""};
        EXPECT_EQ(TabCycle(dlg.Widget()), none);
        dlg.CheckDlgButton(uitest::kRadioA3, 1);
        dlg.CheckDlgButton(uitest::kRadioB2, 1);
        const Names checked = {"OK", "Cancel", "Push", "Plain check", "Auto check",  "A3", "B2",
                               "S1", "S2",     "Name", "Test Report", "Device name", "",   ""};
        EXPECT_EQ(TabCycle(dlg.Widget()), checked);
        Names back(checked.rbegin(), checked.rend() - 1);
        back.insert(back.begin(), "OK");
        EXPECT_EQ(TabCycle(dlg.Widget(), true), back);
        // A disabled checked button is skipped: the group is entered at its first.
        dlg.EnableItem(uitest::kRadioA3, false);
        dlg.SetFocusTo(uitest::kAutoCheck);
        Press(dlg.Widget(), Qt::Key_Tab);
        EXPECT_EQ(FocusName(dlg.Widget()), "A1");
    });
}

struct ArrowRow {
    const char* name;
    int from;  // focused before the key
    Qt::Key key;
    const char* focusAfter;  // the focused control's name afterwards
    int clicked;             // the control whose command ran (0: none)
};

// Row per key press, each in a fresh dialog where A1 and B1 are checked.
const ArrowRow kArrowRows[] = {
    {"Down to the next radio button checks it", uitest::kRadioA1, Qt::Key_Down, "A2", uitest::kRadioA2},
    {"Right does the same", uitest::kRadioA1, Qt::Key_Right, "A2", uitest::kRadioA2},
    {"Up from the first goes round to the last", uitest::kRadioA1, Qt::Key_Up, "A3", uitest::kRadioA3},
    {"Down from the last goes round to the first, checked already", uitest::kRadioA3, Qt::Key_Down, "A1", 0},
    {"Left within the next group", uitest::kRadioB2, Qt::Key_Left, "B1", 0},
    {"a radio alone in its group keeps the focus", uitest::kRadioS1, Qt::Key_Down, "S1", 0},
    {"from a push button the focus moves, nothing is clicked", ui::IDOK, Qt::Key_Down, "Cancel", 0},
    {"a check box is only focused", uitest::kPush, Qt::Key_Right, "Plain check", 0},
    {"round the group, past the group box", uitest::kAutoCheck, Qt::Key_Down, "OK", 0},
    {"Space clicks the focused radio button", uitest::kRadioA2, Qt::Key_Space, "A2", uitest::kRadioA2},
    {"Space on a plain check box runs its command only", uitest::kPlainCheck, Qt::Key_Space, "Plain check",
     uitest::kPlainCheck},
};

TEST(Keyboard, ArrowKeysMoveWithinAGroupAndCheckTheRadioButtonMovedTo)
{
    for (const ArrowRow& row : kArrowRows) {
        SCOPED_TRACE(row.name);
        Probe dlg(uitest::SampleTemplate());
        dlg.CountAll();
        RunModal(dlg, [&](ui::ModalView&) {
            dlg.CheckDlgButton(uitest::kRadioA1, 1);
            dlg.CheckDlgButton(uitest::kRadioB1, 1);
            dlg.SetFocusTo(row.from);
            Press(dlg.Widget(), row.key);
            EXPECT_EQ(FocusName(dlg.Widget()), row.focusAfter);
            int total = 0;
            for (const auto& [id, count] : dlg.commands) {
                total += count;
            }
            EXPECT_EQ(total, row.clicked != 0 ? 1 : 0);
            if (row.clicked != 0) {
                EXPECT_EQ(dlg.commands[row.clicked], 1);
            }
            // Exactly one button of the group runs is checked.
            const bool radioA = row.from >= uitest::kRadioA1 && row.from <= uitest::kRadioA3;
            if (radioA) {
                const int checked = dlg.IsDlgButtonChecked(uitest::kRadioA1) +
                                    dlg.IsDlgButtonChecked(uitest::kRadioA2) + dlg.IsDlgButtonChecked(uitest::kRadioA3);
                EXPECT_EQ(checked, 1);
            }
            EXPECT_EQ(dlg.IsDlgButtonChecked(uitest::kPlainCheck), 0) << "a plain box changes only by code";
        });
    }
}

TEST(Keyboard, PlainRadioButtonIsOnlyFocusedByTheArrowKeys)
{
    ui::DialogTemplate t = uitest::SmallTemplate();
    for (int i = 0; i < 2; ++i) {
        ui::ControlTemplate r;
        r.id = 300 + i;
        r.kind = ui::ControlKind::RadioButton;
        r.text = i == 0 ? "First" : "Second";
        r.rect = {5, 5 + 10 * i, 50, 10};
        r.style = (i == 0 ? ui::CS_Group : ui::CS_None) | ui::CS_TabStop;
        t.controls.push_back(r);
    }
    Probe dlg(t);
    dlg.CountAll();
    RunModal(dlg, [&](ui::ModalView&) {
        dlg.SetFocusTo(300);
        Press(dlg.Widget(), Qt::Key_Down);
        EXPECT_EQ(FocusName(dlg.Widget()), "Second");
        EXPECT_EQ(dlg.commands[301], 0);
        EXPECT_EQ(dlg.IsDlgButtonChecked(301), 0);
    });
}

// A wheel turn over the widget, as the mouse gives it.
void Wheel(QWidget* w, int delta)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

TEST(Keyboard, WheelChangesADropDownListOnlyWhenItHasTheFocus)
{
    Probe dlg(uitest::SampleTemplate());
    dlg.CountAll();
    RunModal(dlg, [&](ui::ModalView&) {
        // The focus is the active window's.
        dlg.Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.Widget()));
        QWidget* combo = dlg.Item(uitest::kCombo);
        dlg.SetCurSel(uitest::kCombo, 1);
        dlg.SetFocusTo(ui::IDOK);
        Wheel(combo, -120);
        EXPECT_EQ(dlg.GetCurSel(uitest::kCombo), 1) << "the wheel over an unfocused list";
        EXPECT_EQ(dlg.selChanges[uitest::kCombo], 0);
        EXPECT_EQ(dlg.FocusedId(), ui::IDOK) << "the wheel does not take the focus";

        dlg.SetFocusTo(uitest::kCombo);
        Wheel(combo, -120);
        EXPECT_EQ(dlg.GetCurSel(uitest::kCombo), 2);
        EXPECT_EQ(dlg.selChanges[uitest::kCombo], 1);
        // The keyboard changes it too, one operator event a key.
        Press(dlg.Widget(), Qt::Key_Up);
        EXPECT_EQ(dlg.GetCurSel(uitest::kCombo), 1);
        EXPECT_EQ(dlg.selChanges[uitest::kCombo], 2);
    });
}

}  // namespace
