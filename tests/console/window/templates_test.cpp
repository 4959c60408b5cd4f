// The templates of the main window (102) and of its two choice dialogs,
// Error Response (135) and Check Health Level (136): every control in
// template order (which is Tab order) with its ID written out as a number,
// its kind, its text and whether it starts disabled or hidden; and a layout
// in which nothing overlaps. The console addresses these controls by name
// (main_dialog_res.h, dialogs_error.h, dialogs_health.h); the numbers here
// are the ones the names must stand for.
#include "console/pages/layout_check.h"

#include "console/res/dialogs_error.h"
#include "console/res/dialogs_health.h"
#include "console/res/main_dialog_res.h"

#include <string>
#include <vector>

namespace {

using K = ui::ControlKind;
constexpr int S = ui::IDC_STATIC;

struct Row {
    int id;
    K kind;
    const char* text;
    bool disabled = false;
    bool hidden = false;
};

// The template holds exactly these controls, in this order.
void CheckInOrder(const ui::DialogTemplate& t, const std::vector<Row>& rows)
{
    ASSERT_EQ(t.controls.size(), rows.size()) << "template " << t.id;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ui::ControlTemplate& c = t.controls[i];
        const Row& r = rows[i];
        SCOPED_TRACE("template " + std::to_string(t.id) + " control " + std::to_string(i) + " \"" + r.text + "\"");
        EXPECT_EQ(c.id, r.id);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ((c.style & ui::CS_Disabled) != 0, r.disabled);
        EXPECT_EQ((c.style & ui::CS_Hidden) != 0, r.hidden);
    }
}

TEST(WindowTemplates, MainWindowControlsAndTheirIds)
{
    const ui::DialogTemplate& t = res::MainDialogTemplate();
    EXPECT_EQ(t.id, 102);
    EXPECT_EQ(t.caption, "Quellor USB Mini MSR OPOS Test  Program 2.51");
    CheckInOrder(t, {
                        {1048, K::PushButton, "Clear Report"},
                        {2, K::PushButton, "Exit"},
                        {1000, K::PushButton, "Open"},
                        {1001, K::PushButton, "Claim"},
                        {1002, K::PushButton, "CheckHealth..."},
                        {1003, K::PushButton, "ClearInput"},
                        {1004, K::PushButton, "DirectIO...", true},
                        {1005, K::PushButton, "Release"},
                        {1006, K::PushButton, "Close"},
                        {1007, K::TabControl, ""},
                        {1009, K::Edit, ""},
                        {S, K::Static, "MSR Method:"},
                        {S, K::Static, "MSR Properties:"},
                        {S, K::Static, "Test Report:"},
                        {1039, K::PushButton, "DefaultTest", true},
                        {1044, K::PushButton, "Temp", false, true},
                        {1049, K::PushButton, "Save Report..."},
                        {1040, K::Hosted, ""},
                        {1183, K::PushButton, "Creat Thread", false, true},
                        {1197, K::ComboBox, "", false, true},
                        {S, K::Static, "Open:", false, true},
                    });
    ASSERT_NE(t.Find(1040), nullptr);
    EXPECT_EQ(t.Find(1040)->clsid, "{CCB90122-B81E-11D2-AB74-0040054C3719}");
    layoutcheck::CheckGeometry(t);
}

// A choice dialog: its template, caption, prompt and three radio buttons.
struct ChoiceTemplateRow {
    const ui::DialogTemplate& (*tpl)();
    int id;
    const char* caption;
    const char* prompt;
    Row choices[3];
};

TEST(WindowTemplates, ChoiceDialogsControlsAndTheirIds)
{
    const ChoiceTemplateRow rows[] = {
        {res::ErrorResponseTemplate,
         135,
         "Error Response",
         "There is some error. Please  select  from the following to continue:",
         {{1041, K::RadioButton, "Retry"}, {1042, K::RadioButton, "Clear"}, {1043, K::RadioButton, "Continue Input"}}},
        {res::HealthLevelTemplate,
         136,
         "Check Health Level",
         "Please select the level of  the  CheckHealth Level:",
         {{1045, K::RadioButton, "Internal"},
          {1046, K::RadioButton, "External"},
          {1047, K::RadioButton, "InterActive"}}},
    };
    for (const ChoiceTemplateRow& row : rows) {
        const ui::DialogTemplate& t = row.tpl();
        EXPECT_EQ(t.id, row.id);
        EXPECT_EQ(t.caption, row.caption) << row.id;
        CheckInOrder(t, {
                            {ui::IDOK, K::PushButton, "OK"},
                            {S, K::Static, row.prompt},
                            row.choices[0],
                            row.choices[1],
                            row.choices[2],
                        });
        layoutcheck::CheckGeometry(t);
    }
}

}  // namespace
