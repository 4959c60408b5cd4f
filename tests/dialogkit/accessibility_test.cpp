// The dialog layer as assistive technology sees it: the role and name of
// each control, the labelled-by relation of a labelled control, and the
// actions an assistive technology runs on check boxes and radio buttons,
// which are operator events like a click.
#include "ui_test_util.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <QWidget>

namespace {

using uitest::Probe;
using uitest::RunModal;

QAccessibleInterface* Face(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

struct RoleRow {
    int id;
    QAccessible::Role role;
    const char* name;
};

// Row per control of the sample dialog: its role and name.
const RoleRow kRoleRows[] = {
    {uitest::kPush, QAccessible::Button, "Push"},
    {uitest::kPlainCheck, QAccessible::CheckBox, "Plain check"},
    {uitest::kAutoCheck, QAccessible::CheckBox, "Auto check"},
    {uitest::kGroup, QAccessible::Grouping, "Choices"},
    {uitest::kRadioA1, QAccessible::RadioButton, "A1"},
    {uitest::kRadioB2, QAccessible::RadioButton, "B2"},
    {uitest::kRadioS1, QAccessible::RadioButton, "S1"},
    {uitest::kLineEdit, QAccessible::EditableText, "Name"},
    {uitest::kReport, QAccessible::EditableText, "Test Report"},
    // Its current item, which a screen reader reads as its value.
    {uitest::kCombo, QAccessible::ComboBox, "bravo"},
    {uitest::kList, QAccessible::List, ""},
};

TEST(Accessibility, EveryControlHasItsTrueRoleAndName)
{
    Probe dlg(uitest::SampleTemplate());
    RunModal(dlg, [&](ui::ModalView&) {
        dlg.SetCurSel(uitest::kCombo, 1);
        for (const RoleRow& row : kRoleRows) {
            SCOPED_TRACE(row.id);
            QAccessibleInterface* face = Face(dlg.Item(row.id));
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), row.role);
            EXPECT_EQ(face->text(QAccessible::Name).toStdString(), row.name);
        }
        QAccessibleInterface* window = Face(dlg.Widget());
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Sample Dialog");
        // A drop-down list's value is its current item; with no label to
        // name it, its own name is its description.
        QAccessibleInterface* list = Face(dlg.Item(uitest::kCombo));
        EXPECT_EQ(list->text(QAccessible::Value).toStdString(), "bravo");
        EXPECT_EQ(list->text(QAccessible::Description).toStdString(), "Device name");
        // Its name and value follow the current item.
        dlg.SetCurSel(uitest::kCombo, 2);
        EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Charlie");
        EXPECT_EQ(list->text(QAccessible::Value).toStdString(), "Charlie");
        dlg.SetCurSel(uitest::kCombo, -1);
        EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "");
        dlg.SetCurSel(uitest::kCombo, 1);
        // Radio buttons and check boxes say whether they are checked.
        dlg.CheckDlgButton(uitest::kRadioA2, 1);
        EXPECT_TRUE(Face(dlg.Item(uitest::kRadioA2))->state().checked);
        EXPECT_TRUE(Face(dlg.Item(uitest::kRadioA2))->state().checkable);
        EXPECT_FALSE(Face(dlg.Item(uitest::kRadioA1))->state().checked);
    });
}

TEST(Accessibility, AnEditIsLabelledByTheTextBeforeIt)
{
    Probe dlg(uitest::SampleTemplate());
    RunModal(dlg, [&](ui::ModalView&) {
        const auto relations = Face(dlg.Item(uitest::kLineEdit))->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1);
        EXPECT_EQ(relations[0].first->role(), QAccessible::StaticText);
        EXPECT_EQ(relations[0].first->text(QAccessible::Name).toStdString(), "Name:");
        // A control whose text names it has no label.
        EXPECT_TRUE(Face(dlg.Item(uitest::kAutoCheck))->relations(QAccessible::Label).isEmpty());
    });
}

TEST(Accessibility, DialogTextNamesAChildWindowThatShowsNoCaption)
{
    Probe main(uitest::SampleTemplate());
    ui::DialogTemplate pageTpl = uitest::SmallTemplate("");
    pageTpl.style = ui::DS_Child;
    Probe page(pageTpl);
    page.SetWindowText("Before creation");
    RunModal(main, [&](ui::ModalView&) {
        ASSERT_TRUE(page.Create(&main));
        // A child dialog is a tab page, not a window of its own.
        EXPECT_EQ(Face(page.Widget())->role(), QAccessible::PageTab);
        EXPECT_EQ(Face(page.Widget())->text(QAccessible::Name).toStdString(), "Before creation");
        page.SetWindowText("Control");
        EXPECT_EQ(page.Caption(), "Control");
        EXPECT_EQ(Face(page.Widget())->text(QAccessible::Name).toStdString(), "Control");
        main.SetWindowText("Renamed");
        EXPECT_EQ(main.Widget()->windowTitle().toStdString(), "Renamed");
        page.DestroyWindow();
    });
}

struct ActionRow {
    const char* name;
    int id;
    const QString& (*action)();
    bool checkedAfter;
};

// Row per control and action: an assistive technology's action is a click,
// so the command handler runs once, and a plain box keeps its state.
const ActionRow kActionRows[] = {
    {"Toggle on a plain check box", uitest::kPlainCheck, &QAccessibleActionInterface::toggleAction, false},
    {"Press on a plain check box", uitest::kPlainCheck, &QAccessibleActionInterface::pressAction, false},
    {"Toggle on an automatic check box", uitest::kAutoCheck, &QAccessibleActionInterface::toggleAction, true},
    {"Press on an automatic check box", uitest::kAutoCheck, &QAccessibleActionInterface::pressAction, true},
    {"Toggle on a radio button", uitest::kRadioA2, &QAccessibleActionInterface::toggleAction, true},
    {"Press on a radio button", uitest::kRadioA3, &QAccessibleActionInterface::pressAction, true},
};

TEST(Accessibility, ActionsOnButtonsAreClicks)
{
    for (const ActionRow& row : kActionRows) {
        SCOPED_TRACE(row.name);
        Probe dlg(uitest::SampleTemplate());
        dlg.CountAll();
        RunModal(dlg, [&](ui::ModalView&) {
            dlg.CheckDlgButton(uitest::kRadioA1, 1);
            QAccessibleActionInterface* actions = Face(dlg.Item(row.id))->actionInterface();
            ASSERT_NE(actions, nullptr);
            ASSERT_TRUE(actions->actionNames().contains(row.action()));
            actions->doAction(row.action());
            // The click comes from the event loop, as a real one does.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.commands[row.id] > 0; }, 2000));
            QTest::qWait(150);
            EXPECT_EQ(dlg.commands[row.id], 1);
            EXPECT_EQ(dlg.IsDlgButtonChecked(row.id), row.checkedAfter ? 1 : 0);
            if (row.id == uitest::kRadioA2 || row.id == uitest::kRadioA3) {
                EXPECT_EQ(dlg.IsDlgButtonChecked(uitest::kRadioA1), 0) << "the group run is cleared";
            }
        });
    }
}

TEST(Accessibility, ADisabledButtonTakesNoAction)
{
    Probe dlg(uitest::SampleTemplate());
    dlg.CountAll();
    RunModal(dlg, [&](ui::ModalView&) {
        dlg.EnableItem(uitest::kAutoCheck, false);
        QAccessibleActionInterface* actions = Face(dlg.Item(uitest::kAutoCheck))->actionInterface();
        EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(150);
        EXPECT_EQ(dlg.commands[uitest::kAutoCheck], 0);
        EXPECT_EQ(dlg.IsDlgButtonChecked(uitest::kAutoCheck), 0);
    });
}

}  // namespace
