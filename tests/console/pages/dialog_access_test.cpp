// Every dialog of the program as a keyboard-only operator and assistive
// technology meet it: the order in which Tab reaches the controls, what the
// arrow keys check in a radio group, and the role and name of each control
// with an ID (with the text that labels it, where one does). The simulated
// reader's window is measured the same way.
#include "console/pages/page_harness.h"

#include "console/app/about_dlg.h"
#include "console/res/dialogs_error.h"
#include "console/res/dialogs_health.h"
#include "console/res/main_dialog_res.h"
#include "console/res/settings_templates.h"
#include "console/window/error_response_dlg.h"
#include "console/window/health_level_dlg.h"
#include "dialogkit/application.h"
#include "dialogkit/message_box.h"
#include "dialogkit/property_sheet.h"
#include "support/keyboard.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <iostream>
#include <map>

namespace {

using Names = std::vector<std::string>;
using pagetest::MainRun;
using pagetest::RunMainWindow;
using testsupport::FocusName;
using testsupport::Press;
using testsupport::TabCycle;

const char* RoleText(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
        return "button";
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::RadioButton:
        return "radio button";
    case QAccessible::EditableText:
        return "edit";
    case QAccessible::ComboBox:
        return "drop-down list";
    case QAccessible::List:
        return "list";
    case QAccessible::StaticText:
        return "static text";
    case QAccessible::Grouping:
        return "group box";
    case QAccessible::PageTabList:
        return "tab list";
    case QAccessible::PageTab:
        return "page tab";
    case QAccessible::Graphic:
        return "graphic";
    case QAccessible::Dialog:
        return "dialog";
    case QAccessible::Window:
        return "window";
    case QAccessible::AlertMessage:
        return "alert";
    default:
        return "other";
    }
}

// "role 'name'" of a widget, with " <- 'label'" when a text labels it.
std::string Describe(QWidget* w)
{
    if (w->focusProxy() != nullptr) {
        w = w->focusProxy();
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    // A drop-down list's name is its value; one that no label names keeps
    // its own name as its description.
    std::string d = std::string(RoleText(face->role())) + " '" + face->text(QAccessible::Name).toStdString() + "'";
    if (face->role() == QAccessible::ComboBox && !face->text(QAccessible::Description).isEmpty()) {
        d += " described '" + face->text(QAccessible::Description).toStdString() + "'";
    }
    for (const auto& rel : face->relations(QAccessible::Label)) {
        d += " <- '" + rel.first->text(QAccessible::Name).toStdString() + "'";
    }
    return d;
}

// Each control of the dialog that has an ID, in template order.
Names Controls(const ui::Dialog& dlg)
{
    Names out;
    for (const ui::ControlTemplate& c : dlg.Template().controls) {
        if (c.id != ui::IDC_STATIC) {
            out.push_back(std::to_string(c.id) + " " + Describe(dlg.Item(c.id)));
        }
    }
    return out;
}

#include "dialog_access_seen.inc"

// Compares what a dialog shows with the table; with STRIVO_PRINT_ACCESS set
// in the environment, prints it instead (to measure a changed dialog).
void Check(const std::string& title, const Names& names)
{
    if (std::getenv("STRIVO_PRINT_ACCESS") != nullptr) {
        std::cout << "== " << title << "\n";
        for (const std::string& n : names) {
            std::cout << "  \"" << n << "\",\n";
        }
        return;
    }
    const auto it = kSeen.find(title);
    ASSERT_NE(it, kSeen.end()) << title;
    EXPECT_EQ(names, it->second) << title;
}

// The Tab stops from the focus on, as an operator at an active window sees
// them.
Names TabStops(QWidget* window)
{
    window->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window->window()));
    return TabCycle(window);
}

// The part of the main window's Tab cycle that the shown page adds: from
// the page's first stop up to the window's first.
Names PageStops(QWidget* window)
{
    Names all = TabStops(window);
    Names page;
    for (std::size_t i = 1; i < all.size() && all[i] != "Clear Report"; ++i) {
        page.push_back(all[i]);
    }
    return page;
}

TEST(DialogAccess, MainWindowAndPages)
{
    RunMainWindow([](MainRun& run) {
        QWidget* w = run.dlg.Widget();
        Check("main window name", {Describe(w)});
        Check("main window tab order", TabStops(w));
        Check("main window controls", Controls(run.dlg));
        for (int page = 0; page < 5; ++page) {
            ui::act::SelectTab(run.dlg, res::IDC_PROPERTY_TAB, page);
            run.dlg.SetFocusTo(res::IDC_SAVE_REPORT);  // the last stop before the page
            Check("page " + std::to_string(page) + " name", {Describe(run.dlg.Page(page)->Widget())});
            Check("page " + std::to_string(page) + " tab order", PageStops(w));
            Check("page " + std::to_string(page) + " controls", Controls(*run.dlg.Page(page)));
        }
    });
}

// Runs dialog modally over the main window; body acts on it once it shows.
void RunOver(MainRun& run, ui::Dialog& dialog, const std::function<void(ui::ModalView&)>& body)
{
    run.script.Then([&](ui::ModalView& view) {
        body(view);
        if (dialog.IsWindow()) {
            dialog.EndDialog(ui::IDCANCEL);
        }
    });
    dialog.DoModal();
}

TEST(DialogAccess, ChoiceDialogsAboutBoxAndMessageBox)
{
    RunMainWindow([](MainRun& run) {
        CHealthLevelDlg health(&run.dlg);
        RunOver(run, health, [&](ui::ModalView& v) {
            Check("health name", {Describe(v.Widget())});
            Check("health tab order", TabStops(v.Widget()));
            Check("health controls", Controls(health));
        });
        CErrorResponseDlg error(&run.dlg);
        RunOver(run, error, [&](ui::ModalView& v) {
            Check("error name", {Describe(v.Widget())});
            Check("error tab order", TabStops(v.Widget()));
            Check("error controls", Controls(error));
        });
        CAboutDlg about(&run.dlg);
        RunOver(run, about, [&](ui::ModalView& v) {
            Check("about name", {Describe(v.Widget())});
            Check("about tab order", TabStops(v.Widget()));
            Check("about controls", Controls(about));
        });
        run.script.Then([&](ui::ModalView& v) {
            Check("box name", {Describe(v.Widget())});
            Check("box tab order", TabStops(v.Widget()));
            v.ClickButton("OK");
        });
        ui::MessageBox(&run.dlg, "Succeeded!");
    });
}

TEST(DialogAccess, ReaderSettingsSheet)
{
    RunMainWindow([](MainRun& run) {
        run.script.Then([&](ui::ModalView& v) {
            ui::PropertySheet& sheet = *v.AsSheet();
            Check("sheet name", {Describe(v.Widget())});
            for (int page = 0; page < sheet.PageCount(); ++page) {
                v.SelectTab(page);
                ui::PumpEvents(0);
                QWidget* bar = v.Widget()->findChild<QTabBar*>();
                bar->setFocus();
                Check("sheet page " + std::to_string(page) + " name", {Describe(sheet.Page(page)->Widget())});
                Check("sheet page " + std::to_string(page) + " tab order", TabStops(v.Widget()));
                Check("sheet page " + std::to_string(page) + " controls", Controls(*sheet.Page(page)));
            }
            sheet.EndDialog(ui::IDCANCEL);
        });
        run.dlg.OnDirectIO();
    });
}

struct ChoiceRow {
    const char* name;
    bool health;  // the Check Health Level dialog, else Error Response
    std::vector<Qt::Key> keys;
    const char* focusAfter;  // the control focused after the keys
    int chosen;              // m_nLevel or m_nResponse when the dialog ends
    int result;              // what the dialog ends with
};

// Row per run of a choice dialog worked from the keyboard alone. Check
// Health Level opens at Internal, Error Response at Continue Input.
// clang-format off
const ChoiceRow kChoiceRows[] = {
    {"Tab enters at Internal, Down checks External", true, {Qt::Key_Tab, Qt::Key_Down}, "External", 2, ui::IDOK},
    {"Up from Internal goes round to InterActive", true, {Qt::Key_Tab, Qt::Key_Up}, "InterActive", 3, ui::IDOK},
    {"round the group back to Internal", true, {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right},
     "Internal", 1, ui::IDOK},
    {"Tab comes back in at the button checked last", true,
     {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Tab}, "External", 2, ui::IDOK},
    {"Escape after a choice", true, {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Escape}, nullptr, 2, ui::IDCANCEL},
    {"Tab enters at Continue Input, Up checks Clear", false, {Qt::Key_Tab, Qt::Key_Up}, "Clear", 12, ui::IDOK},
    {"Down from Continue Input goes round to Retry", false, {Qt::Key_Tab, Qt::Key_Down}, "Retry", 11, ui::IDOK},
    {"Space keeps the focused choice", false, {Qt::Key_Tab, Qt::Key_Left, Qt::Key_Space}, "Clear", 12, ui::IDOK},
    {"Shift+Tab from OK enters the group too", false, {Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Up}, "Retry", 11,
     ui::IDOK},
};
// clang-format on

TEST(DialogAccess, ChoiceDialogsFromTheKeyboardAlone)
{
    for (const ChoiceRow& row : kChoiceRows) {
        SCOPED_TRACE(row.name);
        RunMainWindow([&](MainRun& run) {
            CHealthLevelDlg health(&run.dlg);
            CErrorResponseDlg error(&run.dlg);
            ui::Dialog& dlg = row.health ? static_cast<ui::Dialog&>(health) : error;
            run.script.Then([&](ui::ModalView& v) {
                EXPECT_EQ(FocusName(v.Widget()), "OK") << "the dialog opens with the focus on OK";
                for (Qt::Key key : row.keys) {
                    Press(v.Widget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                }
                if (row.focusAfter != nullptr) {
                    EXPECT_EQ(FocusName(v.Widget()), row.focusAfter);
                    // Enter on a radio button is the default button's: OK.
                    Press(v.Widget(), Qt::Key_Return);
                }
            });
            EXPECT_EQ(dlg.DoModal(), row.result);
            EXPECT_EQ(row.health ? health.m_nLevel : error.m_nResponse, row.chosen);
        });
    }
}

struct SheetArrowRow {
    const char* name;
    int page;
    int from;  // the focused radio button
    Qt::Key key;
    const char* focusAfter;
    std::vector<int> checked;  // the buttons of the page checked afterwards, among those listed
    std::vector<int> among;
};

namespace general_ids = res::general_set_page;
namespace rs232_ids = res::rs232_param_page;

// Row per arrow key on a page of the reader settings sheet.
// clang-format off
const SheetArrowRow kSheetArrowRows[] = {
    {"General Settings: Down in MSR Reading", 0, general_ids::IDC_READING_ENABLED, Qt::Key_Down,
     "MSR Reading Disabled", {general_ids::IDC_READING_DISABLED},
     {general_ids::IDC_READING_ENABLED, general_ids::IDC_READING_DISABLED}},
    {"General Settings: Down from HIGH goes round to OFF", 0, general_ids::IDC_BEEP_HIGH, Qt::Key_Down, "OFF",
     {general_ids::IDC_BEEP_OFF}, {general_ids::IDC_BEEP_OFF, general_ids::IDC_BEEP_LOW, general_ids::IDC_BEEP_HIGH}},
    {"General Settings: Up in Deocding Method", 0, general_ids::IDC_DECODE_BOTH_DIRECTIONS, Qt::Key_Up,
     "Raw Data, Not Decoded", {general_ids::IDC_DECODE_RAW},
     {general_ids::IDC_DECODE_RAW, general_ids::IDC_DECODE_BOTH_DIRECTIONS, general_ids::IDC_DECODE_ALONG,
      general_ids::IDC_DECODE_AGAINST}},
    {"RS232: a button of a group of its own keeps the focus", 2, rs232_ids::IDC_BAUD_2400, Qt::Key_Down, "2400", {},
     {rs232_ids::IDC_BAUD_2400, rs232_ids::IDC_BAUD_4800, rs232_ids::IDC_BAUD_9600, rs232_ids::IDC_BAUD_19200}},
};
// clang-format on

TEST(DialogAccess, ReaderSettingsRadioGroupsFromTheKeyboard)
{
    for (const SheetArrowRow& row : kSheetArrowRows) {
        SCOPED_TRACE(row.name);
        RunMainWindow([&](MainRun& run) {
            run.script.Then([&](ui::ModalView& v) {
                v.SelectTab(row.page);
                ui::Dialog& page = *v.AsSheet()->Page(row.page);
                page.SetFocusTo(row.from);
                Press(v.Widget(), row.key);
                EXPECT_EQ(FocusName(v.Widget()), row.focusAfter);
                std::vector<int> checked;
                for (int id : row.among) {
                    if (page.IsDlgButtonChecked(id) != 0) {
                        checked.push_back(id);
                    }
                }
                EXPECT_EQ(checked, row.checked);
                v.AsSheet()->EndDialog(ui::IDCANCEL);
            });
            run.dlg.OnDirectIO();
        });
    }
}

}  // namespace
