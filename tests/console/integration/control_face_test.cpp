// The MSR control's face in the console's main window (control 1040): the
// reader's presence at a glance, a flash on each good or failed read, a
// tooltip and accessible name and description naming the reader and the last
// failure; Enter and the accessible press action open the reader monitor.
#include "integration_session.h"

#include "console/res/dialogs_error.h"
#include "dialogkit/hosted_face.h"
#include "dialogkit/operator.h"
#include "monitor/control_face.h"
#include "monitor/reader_monitor_window.h"
#include "strivo/msr/control_class.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QPointer>
#include <QTest>

namespace integration {
namespace {

using monitor::ControlFace;
using monitor::Presence;

// What the face shows, as a row of the table below.
struct FaceSeen {
    Presence presence;
    ControlFace::Flash flash;
    std::string name;         // accessible name
    std::string description;  // accessible description (and tooltip), its start
};

void ExpectFace(ControlFace* face, const FaceSeen& want)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(face);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(face->presence(), want.presence);
    EXPECT_EQ(face->flash(), want.flash);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), want.name);
    const std::string description = a->text(QAccessible::Description).toStdString();
    EXPECT_EQ(description.substr(0, want.description.size()), want.description) << description;
    EXPECT_EQ(face->toolTip().toStdString(), description);
    EXPECT_NE(description.find("Double-click or press Enter to open the reader monitor."), std::string::npos);
}

class ControlFaceTest : public IntegrationTest {
protected:
    void SetUp() override
    {
        IntegrationTest::SetUp();
        monitor::InstallControlFace();
        // A flash lasts until the next one here, so that the table can read
        // it whatever the machine's speed.
        ControlFace::SetFlashMs(60000);
    }
    void TearDown() override
    {
        ui::SetHostedFace(opos::kMsrClsid, {});
        ControlFace::SetFlashMs(700);
        IntegrationTest::TearDown();
    }
};

TEST_F(ControlFaceTest, ShowsPresenceReadsAndFailuresAndOpensTheMonitor)
{
    const Step answerError = [&](ui::ModalView& v) {
        EXPECT_EQ(v.TemplateId(), res::IDD_ERROR_RESPONSE);
        v.Click(res::IDC_RESPONSE_CLEAR);
        v.Click(ui::IDOK);
    };
    Run(
        [&](CMsrTestDlg& d) {
            auto* face = dynamic_cast<ControlFace*>(d.Item(res::IDC_MSR));
            ASSERT_NE(face, nullptr) << "the control's box is its face";
            const std::string who = "Reader QuellorUSBMiniMSR: Strivo.SimulatedMSR";
            // Each row: what the operator or the reader does, then what the
            // face shows.
            struct Row {
                const char* what;
                std::function<void()> act;
                FaceSeen seen;
            };
            const std::vector<Row> rows = {
                {"nothing open",
                 [] {},
                 {Presence::NotOpen, ControlFace::Flash::None, "MSR control: no reader open", "No reader is open."}},
                {"opened",
                 [&] { OpenClaimEnable(); },
                 {Presence::Present, ControlFace::Flash::None, "MSR control: reader present", who + " (present)."}},
                {"a card read",
                 [&] { EXPECT_TRUE(reader->Swipe(Card(0)).read); },
                 {Presence::Present, ControlFace::Flash::Good, "MSR control: reader present, card read",
                  who + " (present)."}},
                {"a failed read",
                 [&] { reader->BadSwipe(Card(0), opos::BadSwipeKind::Parity, 2); },
                 {Presence::Present, ControlFace::Flash::Failed, "MSR control: reader present, read failed",
                  who + " (present).\nLast failure: track 2: parity error"}},
                {"unplugged",
                 [&] { reader->Unplug(); },
                 {Presence::Absent, ControlFace::Flash::Failed, "MSR control: reader absent, read failed",
                  who + " (absent: the reader is unplugged or switched off).\nLast failure: track 2"}},
                {"plugged in",
                 [&] { reader->Plug(); },
                 {Presence::Present, ControlFace::Flash::Failed, "MSR control: reader present, read failed",
                  who + " (present)."}},
            };
            for (const Row& row : rows) {
                SCOPED_TRACE(row.what);
                row.act();
                ASSERT_TRUE(WaitUntil(
                    [&] { return face->presence() == row.seen.presence && face->flash() == row.seen.flash; }, 2000));
                ExpectFace(face, row.seen);
            }
            // The flash passes.
            ControlFace::SetFlashMs(10);
            reader->Swipe(Card(0));
            ASSERT_TRUE(WaitUntil([&] { return face->flash() == ControlFace::Flash::None; }, 3000));
            EXPECT_EQ(face->accessibleName().toStdString(), "MSR control: reader present");

            // Enter on the face opens the reader monitor, which names the reader.
            face->setFocus();
            QTest::keyClick(face, Qt::Key_Return);
            QPointer<monitor::ReaderMonitorWindow> window = face->Monitor();
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
            ASSERT_TRUE(WaitUntil([&] { return window->ConnectionText().contains(QStringLiteral("present")); }, 2000));
            EXPECT_EQ(window->ConnectionText().toStdString(), "QuellorUSBMiniMSR, Strivo.SimulatedMSR: present");
            window->close();
            EXPECT_TRUE(window.isNull() || !window->isVisible());

            // So does the accessible press action.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(face);
            ASSERT_NE(a->actionInterface(), nullptr);
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ASSERT_NE(face->Monitor(), nullptr);
            EXPECT_TRUE(face->Monitor()->isVisible());
            face->Monitor()->close();

            Press(res::IDC_CLOSE);
            ASSERT_TRUE(WaitUntil([&] { return face->presence() == Presence::NotOpen; }, 2000));
            EXPECT_EQ(face->accessibleName().toStdString().rfind("MSR control: no reader open", 0), 0u);
        },
        {answerError});
}

}  // namespace
}  // namespace integration
