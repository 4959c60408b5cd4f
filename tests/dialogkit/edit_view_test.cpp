// What an edit box shows of its text: a single-line box shows the start of a
// new value and keeps the operator's caret, selection and scroll position
// when the same text is set again; a multi-line box that does not scroll
// sideways wraps its lines, and scrolling by its line count brings its end
// into view.
#include "ui_test_util.h"

#include "dialogkit/application.h"
#include "support/keyboard.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

using uitest::Probe;
using uitest::RunModal;

const std::string kLong =
    "%B4111111111111111^CARDHOLDER/TEST A^25121010000000000000000000000000000000000000000000000000000?";

TEST(EditView, ASingleLineBoxShowsTheStartOfANewValueAndKeepsTheOperatorsViewOnTheSameValue)
{
    Probe dlg(uitest::SampleTemplate());
    RunModal(dlg, [&](ui::ModalView&) {
        auto* edit = qobject_cast<QLineEdit*>(dlg.Item(uitest::kLineEdit));
        ASSERT_NE(edit, nullptr);
        dlg.SetDlgItemText(uitest::kLineEdit, kLong);
        EXPECT_EQ(edit->cursorPosition(), 0) << "a new value shows its start";
        EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10);

        // The operator goes to the end and selects the last characters.
        dlg.SetFocusTo(uitest::kLineEdit);
        testsupport::Press(dlg.Widget(), Qt::Key_End);
        testsupport::Press(dlg.Widget(), Qt::Key_Left, Qt::ShiftModifier);
        testsupport::Press(dlg.Widget(), Qt::Key_Left, Qt::ShiftModifier);
        const int caret = edit->cursorPosition();
        const QRect shown = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        ASSERT_EQ(caret, static_cast<int>(kLong.size()) - 2);
        ASSERT_EQ(edit->selectedText(), QStringLiteral("0?"));

        // A refresh sets the same text: nothing the operator sees changes.
        dlg.SetDlgItemText(uitest::kLineEdit, kLong);
        EXPECT_EQ(edit->cursorPosition(), caret);
        EXPECT_EQ(edit->selectedText(), QStringLiteral("0?"));
        EXPECT_EQ(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect(), shown);

        // A new value shows from its start again.
        dlg.SetDlgItemText(uitest::kLineEdit, "%B5" + kLong.substr(3));
        EXPECT_EQ(edit->cursorPosition(), 0);
        EXPECT_FALSE(edit->hasSelectedText());
        EXPECT_EQ(dlg.GetDlgItemText(uitest::kLineEdit), "%B5" + kLong.substr(3));
    });
}

TEST(EditView, AMultiLineBoxWithoutSidewaysScrollingWrapsAndScrollsToItsEnd)
{
    Probe dlg(uitest::SampleTemplate());
    RunModal(dlg, [&](ui::ModalView&) {
        auto* report = qobject_cast<QPlainTextEdit*>(dlg.Item(uitest::kReport));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(report->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(report->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // Entries as the report writes them: append, then scroll down by one
        // line less than the line count.
        auto entry = [&](const std::string& text) {
            dlg.AppendEditText(uitest::kReport, text + "\r\n");
            dlg.LineScroll(uitest::kReport, dlg.GetLineCount(uitest::kReport) - 1);
        };
        for (int i = 0; i < 30; ++i) {
            entry("12:00:00\tTrack1Data:\t" + kLong);
        }
        ui::PumpEvents(0);
        EXPECT_GT(dlg.GetLineCount(uitest::kReport), 31) << "long lines take more than one screen line";
        QScrollBar* bar = report->verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum());

        // The operator scrolls to the top; the next entry brings the end
        // back into view.
        bar->setValue(0);
        entry("12:00:01\tDataEvent:\tDataEvent is received.");
        ui::PumpEvents(0);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_GT(bar->maximum(), 0);
    });
}

TEST(EditView, AMultiLineBoxThatScrollsSidewaysKeepsItsLinesWhole)
{
    ui::DialogTemplate t = uitest::SampleTemplate();
    for (ui::ControlTemplate& c : t.controls) {
        if (c.id == uitest::kReport) {
            c.style |= ui::CS_AutoHScroll;
        }
    }
    Probe dlg(t);
    RunModal(dlg, [&](ui::ModalView&) {
        auto* report = qobject_cast<QPlainTextEdit*>(dlg.Item(uitest::kReport));
        EXPECT_EQ(report->lineWrapMode(), QPlainTextEdit::NoWrap);
        dlg.SetDlgItemText(uitest::kReport, kLong + "\r\n" + kLong);
        EXPECT_EQ(dlg.GetLineCount(uitest::kReport), 2);
    });
}

}  // namespace
