// The reader settings sheet as the main window's DirectIO handler opens it:
// its tabs, the General Settings page's radio buttons and "Default  ", that
// nothing is kept between two runs, and the layout-only pages whose controls
// nobody reads. "DirectIO..." is disabled in the main window, so the handler
// is called from within the window's modal run as its command would be.
#include "console/pages/page_harness.h"

#include "console/res/settings_templates.h"
#include "console/settings/dio_property_sheet.h"
#include "console/settings/pp_general_set.h"
#include "console/settings/pp_layout_pages.h"
#include "dialogkit/application.h"
#include "dialogkit/property_sheet.h"

#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <string>
#include <vector>

namespace {

using pagetest::MainRun;
using pagetest::RunMainWindow;
namespace general_ids = res::general_set_page;
namespace terminator_ids = res::terminator_page;
namespace rs232_ids = res::rs232_param_page;
namespace track_set_ids = res::track_set_page;
namespace output_fmt_ids = res::output_fmt_page;
namespace msr_edit_ids = res::msr_edit_page;

// The 21 radio buttons of the General Settings page.
const int kGeneralRadios[] = {general_ids::IDC_READING_ENABLED,
                              general_ids::IDC_READING_DISABLED,
                              general_ids::IDC_TERMINAL_PC_AT,
                              general_ids::IDC_TERMINAL_PS2_25_30,
                              general_ids::IDC_TERMINAL_PS2_50_60_80,
                              general_ids::IDC_TERMINAL_PS2_70,
                              general_ids::IDC_TERMINAL_MAC_ADB,
                              general_ids::IDC_TERMINAL_RS232,
                              general_ids::IDC_DECODE_RAW,
                              general_ids::IDC_DECODE_BOTH_DIRECTIONS,
                              general_ids::IDC_DECODE_ALONG,
                              general_ids::IDC_DECODE_AGAINST,
                              general_ids::IDC_BEEP_OFF,
                              general_ids::IDC_BEEP_LOW,
                              general_ids::IDC_BEEP_HIGH,
                              general_ids::IDC_DELAY_2_MS,
                              general_ids::IDC_DELAY_5_MS,
                              general_ids::IDC_DELAY_10_MS,
                              general_ids::IDC_DELAY_20_MS,
                              general_ids::IDC_DELAY_50_MS,
                              general_ids::IDC_DELAY_100_MS};

std::map<int, int> GeneralMarks(const ui::Dialog& page)
{
    std::map<int, int> marks;
    for (int id : kGeneralRadios) {
        marks[id] = page.IsDlgButtonChecked(id);
    }
    return marks;
}

CPPGeneralSet* GeneralPage(ui::ModalView& view)
{
    return view.AsSheet() != nullptr ? dynamic_cast<CPPGeneralSet*>(view.AsSheet()->Page(0)) : nullptr;
}

// A button of the sheet itself (not of a page) by its text.
QPushButton* SheetButton(ui::ModalView& view, const QString& text)
{
    auto* tabs = view.Widget()->findChild<QTabWidget*>();
    for (QPushButton* b : view.Widget()->findChildren<QPushButton*>()) {
        if (b->text().remove('&') == text && (tabs == nullptr || !tabs->isAncestorOf(b))) {
            return b;
        }
    }
    return nullptr;
}

// Runs the DirectIO handler inside the main window with the given answers
// for the sheets it opens, one per call.
void RunDirectIO(std::vector<std::function<void(ui::ModalView&)>> sheets)
{
    RunMainWindow([&sheets](MainRun& run) {
        const std::string report = run.Report();
        for (auto& sheet : sheets) {
            run.script.Then([&sheet](ui::ModalView& view) {
                ASSERT_EQ(view.Kind(), ui::ModalKind::PropertySheet);
                sheet(view);
            });
            run.dlg.OnDirectIO();
        }
        EXPECT_EQ(run.Report(), report) << "the sheet writes no report line";
        EXPECT_TRUE(run.msr.CallsExceptGets().empty()) << "the sheet sends nothing to the control";
    });
}

TEST(ReaderSettingsSheet, TabsAndGeneralSettingsOnOpening)
{
    RunDirectIO({[](ui::ModalView& view) {
        EXPECT_EQ(view.Caption(), "Send specfic commands to MiniMSR");
        ui::PropertySheet* sheet = view.AsSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->PageCount(), 6);
        const char* const tabs[] = {"General Settings", "Pre/Postamble", "RS232",
                                    "Track Settings",   "Output Format", "MSR Data Edit"};
        auto* tabWidget = view.Widget()->findChild<QTabWidget*>();
        ASSERT_NE(tabWidget, nullptr);
        ASSERT_EQ(tabWidget->count(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(tabWidget->tabText(i).toStdString(), tabs[i]) << "tab " << i;
        }
        EXPECT_EQ(sheet->ActivePageIndex(), 0);

        CPPGeneralSet* generalPage = GeneralPage(view);
        ASSERT_NE(generalPage, nullptr);
        CPPGeneralSet& general = *generalPage;
        const std::map<int, int> expected = {
            {general_ids::IDC_READING_ENABLED, 1},
            {general_ids::IDC_READING_DISABLED, 0},
            {general_ids::IDC_TERMINAL_PC_AT, 0},
            {general_ids::IDC_TERMINAL_PS2_25_30, 0},
            {general_ids::IDC_TERMINAL_PS2_50_60_80, 0},
            {general_ids::IDC_TERMINAL_PS2_70, 0},
            {general_ids::IDC_TERMINAL_MAC_ADB, 0},
            {general_ids::IDC_TERMINAL_RS232, 1},
            {general_ids::IDC_DECODE_RAW, 0},
            {general_ids::IDC_DECODE_BOTH_DIRECTIONS, 1},
            {general_ids::IDC_DECODE_ALONG, 0},
            {general_ids::IDC_DECODE_AGAINST, 0},
            {general_ids::IDC_BEEP_OFF, 0},
            {general_ids::IDC_BEEP_LOW, 0},
            {general_ids::IDC_BEEP_HIGH, 1},
            {general_ids::IDC_DELAY_2_MS, 0},
            {general_ids::IDC_DELAY_5_MS, 1},
            {general_ids::IDC_DELAY_10_MS, 0},
            {general_ids::IDC_DELAY_20_MS, 0},
            {general_ids::IDC_DELAY_50_MS, 0},
            {general_ids::IDC_DELAY_100_MS, 0},
        };
        EXPECT_EQ(GeneralMarks(general), expected);
        for (int id : {general_ids::IDC_TERMINAL_PC_AT, general_ids::IDC_TERMINAL_PS2_25_30,
                       general_ids::IDC_TERMINAL_PS2_50_60_80, general_ids::IDC_TERMINAL_PS2_70,
                       general_ids::IDC_TERMINAL_MAC_ADB, general_ids::IDC_TERMINAL_RS232, general_ids::IDC_DELAY_2_MS,
                       general_ids::IDC_DELAY_5_MS, general_ids::IDC_DELAY_10_MS, general_ids::IDC_DELAY_20_MS,
                       general_ids::IDC_DELAY_50_MS, general_ids::IDC_DELAY_100_MS}) {
            EXPECT_FALSE(general.IsItemEnabled(id)) << id;
        }
        for (int id : {general_ids::IDC_READING_ENABLED, general_ids::IDC_READING_DISABLED, general_ids::IDC_DECODE_RAW,
                       general_ids::IDC_DECODE_BOTH_DIRECTIONS, general_ids::IDC_DECODE_ALONG,
                       general_ids::IDC_DECODE_AGAINST, general_ids::IDC_BEEP_OFF, general_ids::IDC_BEEP_LOW,
                       general_ids::IDC_BEEP_HIGH, general_ids::IDC_DEFAULT}) {
            EXPECT_TRUE(general.IsItemEnabled(id)) << id;
        }
        EXPECT_FALSE(general.IsItemEnabled(general_ids::IDC_KEYBOARD_REFERENCE));
        EXPECT_FALSE(general.IsItemEnabled(ui::ID_HELP));
        EXPECT_EQ(general.Settings().msrReading, '1');
        EXPECT_EQ(general.Settings().beep, '2');

        // Apply cannot be pressed.
        bool foundApply = false;
        for (QPushButton* b : view.Widget()->findChildren<QPushButton*>()) {
            if (b->text().remove('&') == "Apply") {
                foundApply = true;
                EXPECT_FALSE(b->isEnabled());
            }
        }
        EXPECT_TRUE(foundApply);
        view.ClickButton("OK");
    }});
}

TEST(ReaderSettingsSheet, RadioClicksAndDefaultOnTheGeneralPage)
{
    RunDirectIO({[](ui::ModalView& view) {
        CPPGeneralSet* generalPage = GeneralPage(view);
        ASSERT_NE(generalPage, nullptr);
        CPPGeneralSet& general = *generalPage;
        const std::map<int, int> opening = GeneralMarks(general);

        // "Default  " with every code at its default changes no mark.
        view.Click(general_ids::IDC_DEFAULT);
        EXPECT_EQ(GeneralMarks(general), opening);

        // Clicking the checked radio stores the same code; nothing moves.
        view.Click(general_ids::IDC_BEEP_HIGH);
        EXPECT_EQ(general.Settings().beep, '2');
        EXPECT_EQ(GeneralMarks(general), opening);

        // "LOW", then "Default  ": back to "HIGH".
        view.Click(general_ids::IDC_BEEP_LOW);
        EXPECT_EQ(general.Settings().beep, '1');
        EXPECT_EQ(general.IsDlgButtonChecked(general_ids::IDC_BEEP_LOW), 1);
        EXPECT_EQ(general.IsDlgButtonChecked(general_ids::IDC_BEEP_HIGH), 0);
        view.Click(general_ids::IDC_READING_DISABLED);
        view.Click(general_ids::IDC_DECODE_AGAINST);
        EXPECT_EQ(general.Settings().msrReading, '0');
        EXPECT_EQ(general.Settings().decodingMethod, '3');
        EXPECT_EQ(general.IsDlgButtonChecked(general_ids::IDC_READING_ENABLED), 0) << "one group per box";
        EXPECT_EQ(general.IsDlgButtonChecked(general_ids::IDC_TERMINAL_RS232), 1) << "other boxes untouched";
        view.Click(general_ids::IDC_DEFAULT);
        EXPECT_EQ(GeneralMarks(general), opening);
        EXPECT_EQ(general.Settings().beep, '2');
        EXPECT_EQ(general.Settings().msrReading, '1');
        EXPECT_EQ(general.Settings().decodingMethod, '1');
        EXPECT_EQ(general.Settings().terminalType, '5');
        EXPECT_EQ(general.Settings().interCharDelay, '1');
        view.ClickButton("Cancel");
    }});
}

TEST(ReaderSettingsSheet, NothingIsKeptBetweenTwoRuns)
{
    RunDirectIO({
        [](ui::ModalView& view) {
            view.Click(general_ids::IDC_READING_DISABLED);
            ASSERT_NE(GeneralPage(view), nullptr);
            EXPECT_EQ(GeneralPage(view)->Settings().msrReading, '0');
            view.SelectTab(1);
            view.AsSheet()->Page(1)->SetDlgItemText(terminator_ids::IDC_PREAMBLE, "typed preamble");
            view.ClickButton("OK");
        },
        [](ui::ModalView& view) {
            CPPGeneralSet* general = GeneralPage(view);
            ASSERT_NE(general, nullptr);
            EXPECT_EQ(general->IsDlgButtonChecked(general_ids::IDC_READING_ENABLED), 1);
            EXPECT_EQ(general->IsDlgButtonChecked(general_ids::IDC_READING_DISABLED), 0);
            EXPECT_EQ(general->Settings().msrReading, '1');
            EXPECT_EQ(view.AsSheet()->Page(1)->GetDlgItemText(terminator_ids::IDC_PREAMBLE), "");
            view.PressEscape();
        },
    });
}

TEST(ReaderSettingsSheet, LayoutPagesRadiosAreGroupsOfTheirOwn)
{
    RunDirectIO({[](ui::ModalView& view) {
        view.SelectTab(2);  // "RS232"
        ui::Dialog& rs232 = *view.AsSheet()->Page(2);
        view.Click(rs232_ids::IDC_PARITY_ODD);
        view.Click(rs232_ids::IDC_PARITY_EVEN);
        EXPECT_EQ(rs232.IsDlgButtonChecked(rs232_ids::IDC_PARITY_ODD), 1);
        EXPECT_EQ(rs232.IsDlgButtonChecked(rs232_ids::IDC_PARITY_EVEN), 1);
        view.SelectTab(1);  // "Pre/Postamble"
        ui::Dialog& terminator = *view.AsSheet()->Page(1);
        view.Click(terminator_ids::IDC_TERMINATOR_CR);
        view.Click(terminator_ids::IDC_TERMINATOR_LF);
        EXPECT_EQ(terminator.IsDlgButtonChecked(terminator_ids::IDC_TERMINATOR_CR), 1);
        EXPECT_EQ(terminator.IsDlgButtonChecked(terminator_ids::IDC_TERMINATOR_LF), 1);
        view.ClickButton("OK");
    }});
}

// A push button of a layout page that must change nothing.
struct DeadButton {
    int tab;
    int id;
    const char* text;
};

TEST(ReaderSettingsSheet, LayoutPagesButtonsDoNothing)
{
    // clang-format off
    const DeadButton buttons[] = {
        {1, terminator_ids::IDC_DEFAULT, "Default"},
        {1, terminator_ids::IDC_KEYBOARD_REFERENCE, "Keyboard Reference"},
        {2, rs232_ids::IDC_DEFAULT, "Default  "},
        {3, track_set_ids::IDC_DEFAULT, "Default"},
        {3, track_set_ids::IDC_KEYBOARD_REFERENCE, "Keyboard Reference"},
        {4, output_fmt_ids::IDC_DEFAULT, "Default"},
        {5, msr_edit_ids::IDC_NEW_FIELD, "New Field"},
        {5, msr_edit_ids::IDC_ADD, "Add"},
        {5, msr_edit_ids::IDC_EDIT, "Edit"},
        {5, msr_edit_ids::IDC_DELETE, "Delete"},
        {5, msr_edit_ids::IDC_CLEAR, "Clear"},
        {5, msr_edit_ids::IDC_KEYBOARD_REFERENCE, "Keyboard Reference"},
    };
    // clang-format on
    int helpCalls = 0;
    ui::SetHelpHandler([&helpCalls] { ++helpCalls; });
    RunDirectIO({[&buttons, &helpCalls](ui::ModalView& view) {
        ui::PropertySheet& sheet = *view.AsSheet();
        // Visit every page once so that each has its window.
        for (int tab = 1; tab < 6; ++tab) {
            view.SelectTab(tab);
        }
        // Put some state on the enabled pages so that a reset would show.
        view.SelectTab(1);
        view.Click(terminator_ids::IDC_TERMINATOR_CR_LF);
        sheet.Page(1)->SetDlgItemText(terminator_ids::IDC_PREAMBLE, "pre");
        view.SelectTab(2);
        view.Click(rs232_ids::IDC_BAUD_9600);
        const auto snapshot = [&sheet] {
            std::vector<std::string> s;
            for (int p = 1; p < 6; ++p) {
                for (const ui::ControlTemplate& c : sheet.Page(p)->Template().controls) {
                    if (c.id == ui::IDC_STATIC) {
                        continue;
                    }
                    s.push_back(std::to_string(p) + "/" + std::to_string(c.id) + ":" +
                                std::to_string(sheet.Page(p)->IsDlgButtonChecked(c.id)) + ":" +
                                sheet.Page(p)->GetDlgItemText(c.id));
                }
            }
            return s;
        };
        const auto before = snapshot();
        for (const DeadButton& b : buttons) {
            view.SelectTab(b.tab);
            EXPECT_EQ(sheet.Page(b.tab)->GetDlgItemText(b.id), b.text) << b.id;
            view.Click(b.id);
            EXPECT_EQ(snapshot(), before) << "tab " << b.tab << " button " << b.text;
        }
        EXPECT_EQ(helpCalls, 0);
        // The lists are empty and stay so.
        EXPECT_EQ(sheet.Page(1)->GetCount(terminator_ids::IDC_PREAMBLE_CHAR_INPUT), 0);
        EXPECT_EQ(sheet.Page(1)->GetCount(terminator_ids::IDC_POSTAMBLE_CHAR_INPUT), 0);
        EXPECT_EQ(sheet.Page(3)->GetCount(track_set_ids::IDC_SEPARATOR_CHAR_INPUT), 0);
        EXPECT_EQ(sheet.Page(5)->GetCount(msr_edit_ids::IDC_FORMULA), 0);
        // The sheet's own Help does nothing; a page's Help reaches the
        // application's help route.
        QPushButton* sheetHelp = SheetButton(view, "Help");
        ASSERT_NE(sheetHelp, nullptr);
        sheetHelp->click();
        EXPECT_EQ(helpCalls, 0);
        view.SelectTab(2);
        view.Click(ui::ID_HELP);
        EXPECT_EQ(helpCalls, 1);
        EXPECT_EQ(view.AsSheet()->ActivePageIndex(), 2) << "the sheet is still open";
        view.ClickButton("OK");
    }});
    ui::SetHelpHandler({});
}

// The sheet alone: OK and Cancel end the run with their IDs.
struct EndRow {
    const char* how;
    std::function<void(ui::ModalView&)> act;
    int result;
};

TEST(ReaderSettingsSheet, OkAndCancelEndTheRunWithTheirIds)
{
    const EndRow rows[] = {
        {"OK", [](ui::ModalView& v) { v.ClickButton("OK"); }, ui::IDOK},
        {"Cancel", [](ui::ModalView& v) { v.ClickButton("Cancel"); }, ui::IDCANCEL},
        {"Escape", [](ui::ModalView& v) { v.PressEscape(); }, ui::IDCANCEL},
        {"Help, then OK",
         [](ui::ModalView& v) {
             if (QPushButton* help = SheetButton(v, "Help")) {
                 help->click();
             }
             v.ClickButton("OK");
         },
         ui::IDOK},
    };
    for (const EndRow& row : rows) {
        CDIOPropertySheet sheet("Send specfic commands to MiniMSR", nullptr, 0);
        CPPTerminator page;
        sheet.AddPage(&page);
        SCOPED_TRACE(row.how);
        testsupport::OperatorScript script({row.act});
        EXPECT_EQ(sheet.DoModal(), row.result);
        script.Finish();
    }
}

}  // namespace
