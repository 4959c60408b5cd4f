// The start-up paths that reach the main window: the console shown (and
// closed by the operator) when no switch applies, the silent end when the
// MSR control cannot be created, and the windowless run that SIGTERM ends.
// program_test.cpp runs the real program.
#include "console/app/msr_test_app.h"
#include "console/res/main_dialog_res.h"
#include "console/window/msr_test_dlg.h"
#include "dialogkit/application.h"
#include "dialogkit/dialog.h"
#include "dialogkit/dialog_template.h"
#include "dialogkit/property_sheet.h"
#include "strivo/com/class_table.h"
#include "support/operator_script.h"
#include "support/stand_in_msr.h"

#include "app_fixture.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include <csignal>

namespace {

using apptest::RegState;
using testsupport::OperatorScript;

class WindowTest : public apptest::AppTest {
protected:
    void TearDown() override
    {
        testsupport::UnregisterStandInMsr();
        apptest::AppTest::TearDown();
    }
};

TEST_F(WindowTest, UnrecognisedSwitchesStartTheConsole)
{
    testsupport::RegisterStandInMsr();
    const std::vector<std::vector<std::string>> lines = {
        {"/usr/bin/Strivo", "/RegServer", "extra"},
        {"/usr/bin/Strivo", "/RegServer "},
        {"/opt/my-tools/Strivo"},
        {"/opt/my-tools/Strivo", "report.txt"},
    };
    for (const auto& argv : lines) {
        SCOPED_TRACE(argv.back());
        int shownTemplate = 0;
        bool wasMainWindow = false;
        CMsrTestApp a;
        OperatorScript op;
        op.Then([&](ui::ModalView& v) {
            shownTemplate = v.TemplateId();
            wasMainWindow = v.AsDialog() != nullptr && v.AsDialog() == a.m_pMainWnd;
            v.CloseBox();
        });
        a.SetCommandLine(argv);
        EXPECT_FALSE(a.InitInstance());
        op.Finish();
        EXPECT_EQ(shownTemplate, res::IDD_MSRTEST_DIALOG);
        EXPECT_TRUE(wasMainWindow);
        EXPECT_EQ(a.m_pMainWnd, nullptr);  // gone once the modal run ended
        EXPECT_EQ(a.m_nWindowRuns, 1);
        EXPECT_EQ(a.ExitInstance(), 0);
        EXPECT_EQ(State(), RegState::Nothing);
    }
}

TEST_F(WindowTest, ControlThatCannotBeCreatedEndsTheProgramSilently)
{
    testsupport::UnregisterStandInMsr();
    com::ClassTable::Instance().Unregister(testsupport::kMsrClsid);
    OperatorScript op;  // no step: any modal (a window, a message box) fails
    CMsrTestApp a;
    a.SetCommandLine({"Strivo"});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a.InitInstance());
    const std::string err = testing::internal::GetCapturedStderr();
    op.Finish();
    EXPECT_EQ(a.m_nWindowRuns, 1);
    EXPECT_EQ(a.m_nLastModalResult, -1);
    EXPECT_EQ(a.ExitInstance(), 0);
    EXPECT_EQ(err, "");
}

TEST_F(WindowTest, EmbeddingRunsWithoutWindowUntilSigterm)
{
    for (const char* sw : {"-Embedding", "/AUTOMATION"}) {
        SCOPED_TRACE(sw);
        OperatorScript op;  // no window may appear
        bool ranInLoop = false;
        QTimer::singleShot(50, [&] { ranInLoop = true; });
        QTimer::singleShot(150, [] { ::raise(SIGTERM); });
        CMsrTestApp a;
        EXPECT_EQ(a.Run({"/usr/bin/Strivo", sw}), 0);
        op.Finish();
        EXPECT_TRUE(ranInLoop);
        EXPECT_EQ(a.m_nWindowRuns, 0);
        EXPECT_EQ(a.m_bComInitialised, 0);
    }
}

// The Help command, sent by the program or by a Help button of a reader
// settings page, tells the operator where the manual is, in a box captioned
// with the program's name over the window the command came from.
TEST_F(WindowTest, HelpShowsWhereTheManualIs)
{
    testsupport::RegisterStandInMsr();
    CMsrTestApp a;
    ui::SetHelpHandler([&a] { a.OnHelp(); });  // as the program routes it
    QWidget* mainWindow = nullptr;
    QWidget* sheet = nullptr;
    const auto helpBox = [&](QWidget** over) {
        return [&a, over](ui::ModalView& box) {
            ASSERT_EQ(box.Kind(), ui::ModalKind::MessageBox);
            EXPECT_EQ(box.Caption(), ui::AppName());
            EXPECT_EQ(box.Text(), CMsrTestApp::HelpText());
            EXPECT_NE(box.Text().find("man Strivo"), std::string::npos);
            EXPECT_NE(box.Text().find("README.md"), std::string::npos);
            auto* mb = qobject_cast<QMessageBox*>(box.Widget());
            ASSERT_NE(mb, nullptr);
            EXPECT_EQ(mb->icon(), QMessageBox::Information);
            EXPECT_EQ(mb->parentWidget(), *over);
            box.Click(ui::IDOK);
        };
    };
    OperatorScript op;
    op.Then([&](ui::ModalView& v) {
          mainWindow = v.Widget();
          ui::RunHelpCommand();
          // "DirectIO..." stays disabled: the sheet is opened as its command would.
          auto* console = dynamic_cast<CMsrTestDlg*>(v.AsDialog());
          ASSERT_NE(console, nullptr);
          console->OnDirectIO();
          v.CloseBox();
      })
        .Then(helpBox(&mainWindow))
        .Then([&](ui::ModalView& v) {
            ASSERT_NE(v.AsSheet(), nullptr);
            sheet = v.Widget();
            v.SelectTab(1);
            v.Click(ui::ID_HELP);
            v.ClickButton("OK");
        })
        .Then(helpBox(&sheet));
    a.SetCommandLine({"Strivo"});
    EXPECT_FALSE(a.InitInstance());
    op.Finish();
    ui::SetHelpHandler(nullptr);
    EXPECT_EQ(a.ExitInstance(), 0);
}

}  // namespace
