// The main window itself: its start-up state and layout, tab switching,
// the ways out (Exit, Escape, close box), the About box of the system menu,
// a control that cannot be created, the page refresh order and the timer.
#include "console_session.h"

#include "console/pages/tab_page_control.h"
#include "console/pages/tab_page_description.h"
#include "console/pages/tab_page_track_data.h"
#include "console/res/app_about_template.h"
#include "console/res/main_dialog_res.h"
#include "console/res/page_templates.h"
#include "dialogkit/application.h"
#include "strivo/msr/msr_dispids.h"
#include "strivo/msr/opos_constants.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

using consoletest::ConsoleTest;
using consoletest::Lines;
using consoletest::Step;

bool Overlaps(const ui::Rect& a, const ui::Rect& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

bool Inside(const ui::Rect& inner, const ui::Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

// Where the shown page must be: 10 px right of the tab control, 10 px below
// its row of tabs.
ui::Rect PageSpot(const CMsrTestDlg& d)
{
    const ui::Rect tab = d.ItemRect(res::IDC_PROPERTY_TAB);
    const ui::Rect item = d.GetTabItemRect(res::IDC_PROPERTY_TAB, 0);
    return ui::Rect{tab.x + 10, tab.y + item.cy + 10, 0, 0};
}

TEST_F(ConsoleTest, StartsWithControlTabFocusOnClearReportAndDescriptionFilled)
{
    script->SetString(msrdisp::DeviceControlDescription, "Stand-in MSR control");
    script->SetI4(msrdisp::DeviceControlVersion, 1012003);
    script->SetI4(msrdisp::State, OPOS_S_CLOSED);
    script->SetString(msrdisp::DeviceServiceDescription, "never shown before a refresh");
    script->SetString(msrdisp::Track1Data, "never shown before a refresh");

    Run([&](CMsrTestDlg& d) {
        // Only the control's description and version and the state are read
        // at start; nothing is written to the control or the report.
        EXPECT_EQ(Transcript(), (Lines{"get DeviceControlDescription", "get DeviceControlVersion", "get State"}));
        EXPECT_TRUE(script->Advised());

        EXPECT_EQ(d.Caption(), "Quellor USB Mini MSR OPOS Test  Program 2.51");
        ASSERT_EQ(d.GetTabCount(res::IDC_PROPERTY_TAB), 5);
        const char* const tabs[] = {"Description", "Control", "Track Control", "Track Data", "Parsed Data"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(d.GetTabText(res::IDC_PROPERTY_TAB, i), tabs[i]);
            ASSERT_NE(d.Page(i), nullptr);
            EXPECT_EQ(d.Page(i)->IsWindowVisible(), i == CMsrTestDlg::kControl) << "page " << i;
        }
        EXPECT_EQ(d.GetTabCurSel(res::IDC_PROPERTY_TAB), CMsrTestDlg::kControl);
        EXPECT_EQ(d.CurrentPage(), d.Page(CMsrTestDlg::kControl));

        const ui::Rect spot = PageSpot(d);
        const ui::Rect page = d.CurrentPage()->GetWindowPlacement().rect;
        EXPECT_EQ(page.x, spot.x);
        EXPECT_EQ(page.y, spot.y);
        EXPECT_TRUE(Inside(page, d.ItemRect(res::IDC_PROPERTY_TAB))) << "the page must fit the tab control";

        EXPECT_EQ(d.FocusedId(), res::IDC_CLEAR_REPORT);
        EXPECT_EQ(d.GetDlgItemText(res::IDC_REPORT), "");

        EXPECT_EQ(d.PageDescription()->GetDlgItemText(res::description_page::IDC_CONTROL_DESCRIPTION),
                  "Stand-in MSR control");
        EXPECT_EQ(d.PageDescription()->GetDlgItemText(res::description_page::IDC_CONTROL_VERSION), "1012003");
        EXPECT_EQ(d.PageDescription()->GetDlgItemText(res::description_page::IDC_SERVICE_DESCRIPTION), "");
        EXPECT_EQ(d.PageControl()->GetDlgItemText(res::control_page::IDC_STATE), "CLOSED");
        EXPECT_EQ(d.PageTrackData()->GetDlgItemText(res::track_data_page::IDC_TRACK1_DATA), "");
    });
}

TEST_F(ConsoleTest, TemplateStatesAndLayout)
{
    Run([&](CMsrTestDlg& d) {
        struct Row {
            int id;
            const char* text;
            bool enabled;
            bool visible;
        };
        const Row rows[] = {
            {res::IDC_CLEAR_REPORT, "Clear Report", true, true},
            {res::IDC_EXIT, "Exit", true, true},
            {res::IDC_OPEN, "Open", true, true},
            {res::IDC_CLAIM, "Claim", true, true},
            {res::IDC_CHECK_HEALTH, "CheckHealth...", true, true},
            {res::IDC_CLEAR_INPUT, "ClearInput", true, true},
            {res::IDC_DIRECT_IO, "DirectIO...", false, true},
            {res::IDC_RELEASE, "Release", true, true},
            {res::IDC_CLOSE, "Close", true, true},
            {res::IDC_DEFAULT_TEST, "DefaultTest", false, true},
            {res::IDC_TEMP, "Temp", true, false},
            {res::IDC_SAVE_REPORT, "Save Report...", true, true},
            {res::IDC_CREATE_THREAD, "Creat Thread", true, false},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.text);
            EXPECT_EQ(d.GetDlgItemText(r.id), r.text);
            EXPECT_EQ(d.IsItemEnabled(r.id), r.enabled);
            EXPECT_EQ(d.IsItemVisible(r.id), r.visible);
        }
        EXPECT_FALSE(d.IsItemVisible(res::IDC_DEVICE_NAME));
        // The six template items (shown in the list's own sorted order).
        std::vector<std::string> items;
        for (int i = 0; i < d.GetCount(res::IDC_DEVICE_NAME); ++i) {
            items.push_back(d.GetItemString(res::IDC_DEVICE_NAME, i));
        }
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<std::string>{"PS/2 KB: QUELLOR_MINI_PS/2KB", "RS232: QUELLOR_MINI_RS232",
                                                   "USB CDC: QUELLOR_MINI_USBCDC", "USB HID KB: QUELLORMiniMSR",
                                                   "USB HID KB: QUELLOR_MINI_USBKB", "USB HID: QUELLOR_MINI_USBHID"}));
        EXPECT_TRUE(d.IsItemVisible(res::IDC_MSR));
        ASSERT_NE(d.Item(res::IDC_REPORT), nullptr);
        EXPECT_EQ(d.Item(res::IDC_REPORT)->accessibleName().toStdString(), "Test Report");

        // The report box: multi-line, read-only, a vertical scroll bar, scrolls
        // itself vertically, sunken border. The operator's typing changes
        // nothing in it.
        const auto report = std::find_if(d.Template().controls.begin(), d.Template().controls.end(),
                                         [](const ui::ControlTemplate& c) { return c.id == res::IDC_REPORT; });
        ASSERT_NE(report, d.Template().controls.end());
        EXPECT_EQ(report->kind, ui::ControlKind::Edit);
        for (const ui::ControlStyle style :
             {ui::CS_MultiLine, ui::CS_ReadOnly, ui::CS_VScroll, ui::CS_AutoVScroll, ui::CS_Sunken, ui::CS_Border}) {
            EXPECT_NE(report->style & style, 0u) << "report box style " << style;
        }
        auto* edit = qobject_cast<QPlainTextEdit*>(d.Item(res::IDC_REPORT));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        d.WriteReport("Open", "Succeeded!");
        const std::string before = d.GetDlgItemText(res::IDC_REPORT);
        edit->setFocus();
        // Keys as a person types them: a letter, Backspace, Delete.
        for (const auto& [key, text] :
             {std::pair{int(Qt::Key_X), QStringLiteral("x")}, std::pair{int(Qt::Key_Backspace), QString()},
              std::pair{int(Qt::Key_Delete), QString()}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(edit, &release);
        }
        EXPECT_EQ(d.GetDlgItemText(res::IDC_REPORT), before);

        // No two controls overlap (hidden ones included) and none is clipped.
        const ui::Rect client{0, 0, d.ClientWidth(), d.ClientHeight()};
        std::vector<std::pair<int, ui::Rect>> laid;
        for (const ui::ControlTemplate& c : d.Template().controls) {
            if (c.id == ui::IDC_STATIC) {
                continue;
            }
            const ui::Rect r = d.ItemRect(c.id);
            EXPECT_TRUE(Inside(r, client)) << "control " << c.id << " clipped";
            for (const auto& [otherId, other] : laid) {
                EXPECT_FALSE(Overlaps(r, other)) << "controls " << c.id << " and " << otherId;
            }
            laid.emplace_back(c.id, r);
        }
        // The method column runs top to bottom in command order.
        const int order[] = {res::IDC_OPEN,          res::IDC_CLAIM,     res::IDC_CHECK_HEALTH, res::IDC_CLEAR_INPUT,
                             res::IDC_CREATE_THREAD, res::IDC_DIRECT_IO, res::IDC_RELEASE,      res::IDC_CLOSE};
        for (std::size_t i = 1; i < std::size(order); ++i) {
            EXPECT_LT(d.ItemRect(order[i - 1]).y, d.ItemRect(order[i]).y);
        }
        // The report spans the width below the tab control.
        EXPECT_GT(d.ItemRect(res::IDC_REPORT).y, d.ItemRect(res::IDC_PROPERTY_TAB).y);
    });
}

TEST_F(ConsoleTest, TabSwitchingKeepsPagesInPlace)
{
    Run([&](CMsrTestDlg& d) {
        const ui::Rect spot = PageSpot(d);
        const int sequence[] = {0, 2, 3, 4, 1, 4, 0, 1};
        for (int index : sequence) {
            SCOPED_TRACE(index);
            ui::act::SelectTab(d, res::IDC_PROPERTY_TAB, index);
            ASSERT_EQ(d.CurrentPage(), d.Page(index));
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(d.Page(i)->IsWindowVisible(), i == index) << "page " << i;
            }
            const ui::Rect r = d.CurrentPage()->GetWindowPlacement().rect;
            EXPECT_EQ(r.x, spot.x);
            EXPECT_EQ(r.y, spot.y);
            EXPECT_TRUE(Inside(r, d.ItemRect(res::IDC_PROPERTY_TAB)));
        }
    });
}

// Each way out ends the run with 2; while the device is open the Close
// command runs first, and a failed close does not keep the window open.
TEST_F(ConsoleTest, ExitEscapeAndCloseBoxEndTheRun)
{
    enum class How { ExitButton, Escape, CloseBox };
    struct Row {
        const char* name;
        How how;
        bool open;
        std::int32_t closeRc;
    };
    const Row rows[] = {
        {"Exit, closed", How::ExitButton, false, 0},
        {"Escape, closed", How::Escape, false, 0},
        {"close box, closed", How::CloseBox, false, 0},
        {"Exit, open", How::ExitButton, true, 0},
        {"Escape, open", How::Escape, true, 0},
        {"close box, open", How::CloseBox, true, 0},
        {"Exit, open, close fails", How::ExitButton, true, OPOS_E_ILLEGAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script->SetMethodResultCode(msrdisp::Open, 0);
        script->SetMethodReturns(msrdisp::Close, row.closeRc);
        script->ClearCalls();
        std::vector<Step> answers;
        if (row.closeRc != 0) {
            answers.push_back(Box("Could not close the device. Some error occurs!"));
        }
        std::string report;
        const int result = Run(
            [&](CMsrTestDlg& d) {
                if (row.open) {
                    d.OnOpenDevice();
                }
                d.OnClearReport();
                switch (row.how) {
                case How::ExitButton:
                    ui::act::Click(d, res::IDC_EXIT);
                    break;
                case How::Escape:
                    ui::act::PressEscape(d);
                    break;
                case How::CloseBox:
                    ui::act::CloseBox(d);
                    break;
                }
                ui::PumpEvents(0);
                report = Report();
            },
            answers);
        EXPECT_EQ(result, ui::IDCANCEL);
        int closes = 0;
        for (const auto& c : script->CallsExceptGets()) {
            closes += c.dispid == msrdisp::Close ? 1 : 0;
        }
        EXPECT_EQ(closes, row.open ? 1 : 0);
        if (row.open) {
            const std::string last = row.closeRc == 0 ? "T\tClose:\tSucceeded!\r\n" : "T\tClose:\tFailed!\r\n";
            EXPECT_EQ(report,
                      "T\tClose:\t...\r\nT\tClose:\tSet DeviceEnabled to FALSE;\r\nT\tClose:\tRelease...\r\n" + last);
        } else {
            EXPECT_EQ(report, "");
        }
    }
}

TEST_F(ConsoleTest, SystemMenuShowsAboutBox)
{
    bool aboutShown = false;
    Run([&](CMsrTestDlg& d) { ui::act::OpenSystemMenu(d); }, {
                                                                 [](ui::ModalView& menu) {
                                                                     ASSERT_EQ(menu.Kind(), ui::ModalKind::Menu);
                                                                     const auto items = menu.MenuItems();
                                                                     ASSERT_GE(items.size(), 2u);
                                                                     EXPECT_EQ(items[items.size() - 2], "");
                                                                     EXPECT_EQ(items.back(), "&About Strivo...");
                                                                     menu.ChooseMenuItem("&About Strivo...");
                                                                 },
                                                                 [&](ui::ModalView& about) {
                                                                     aboutShown = true;
                                                                     EXPECT_EQ(about.TemplateId(), res::IDD_ABOUTBOX);
                                                                     about.PressEscape();
                                                                 },
                                                             });
    EXPECT_TRUE(aboutShown);
}

TEST_F(ConsoleTest, ControlCreationFailureEndsWithoutWindow)
{
    testsupport::UnregisterStandInMsr();
    // No step: any modal shown (the window included) fails the test.
    testsupport::OperatorScript noModal;
    CMsrTestDlg window(nullptr);
    EXPECT_EQ(window.DoModal(), -1);
    noModal.Finish();
    EXPECT_TRUE(noModal.Seen().empty());
    EXPECT_FALSE(window.IsWindow());
    EXPECT_EQ(window.Page(0), nullptr) << "initialisation must not have run";
}

// One RefreshAllPages reads every page's properties in page order (the
// Description, Control and Track Control pages, then the Track Data and
// Parsed Data pages), each page in its own field order; TracksToRead is not
// among them.
TEST_F(ConsoleTest, RefreshReadsPagesInOrder)
{
    Run([&](CMsrTestDlg& d) {
        ClearTranscript();
        d.RefreshAllPages();
        const Lines& reads = consoletest::RefreshReads();
        EXPECT_EQ(script->transcript().Lines(), reads);
        EXPECT_EQ(reads.size(), 40u);
        EXPECT_EQ(std::count(reads.begin(), reads.end(), "get TracksToRead"), 0);
        EXPECT_EQ(Transcript(), (Lines{"refresh"}));
    });
}

// Timer 10 runs with a period of 1000 ms from a successful Open to a
// successful Close. Each tick refreshes all pages while the device is open,
// also while a command waits in one of the console's message boxes; a tick
// while closed refreshes nothing.
TEST_F(ConsoleTest, RefreshTimerTicksWhileOpenAlsoUnderAMessageBox)
{
    const std::string tick = "tick " + std::to_string(CMsrTestDlg::kRefreshTimerId);
    const Lines closeHead = {"report Close:\t...", "put DeviceEnabled = FALSE",
                             "report Close:\tSet DeviceEnabled to FALSE;", "report Close:\tRelease..."};
    Lines underBox;
    Lines rest;
    Run(
        [&](CMsrTestDlg& d) {
            ClearTranscript();
            d.OnTimer(CMsrTestDlg::kRefreshTimerId);
            EXPECT_EQ(Transcript(Ticks::Keep), (Lines{tick})) << "a tick while closed refreshes nothing";

            ClearTranscript();
            script->SetMethodResultCode(msrdisp::Open, OPOS_E_NOSERVICE);
            ui::act::Click(d, res::IDC_OPEN);
            script->SetMethodResultCode(msrdisp::Open, 0);
            ui::act::Click(d, res::IDC_OPEN);
            rest = Transcript();

            script->SetMethodResultCode(msrdisp::ClaimDevice, OPOS_E_ILLEGAL);
            ClearTranscript();
            ui::act::Click(d, res::IDC_CLAIM);
            underBox = Transcript(Ticks::Keep);

            ClearTranscript();
            script->SetMethodReturns(msrdisp::Close, OPOS_E_FAILURE);
            ui::act::Click(d, res::IDC_CLOSE);
            script->SetMethodReturns(msrdisp::Close, 0);
            ui::act::Click(d, res::IDC_CLOSE);
            const Lines closing = Transcript();
            rest.insert(rest.end(), closing.begin(), closing.end());
        },
        {testsupport::ClickOk(),
         [&](ui::ModalView& box) {
             // Wait, boundedly, for the timer to tick under the box.
             auto ticked = [&] {
                 const Lines& lines = script->transcript().Lines();
                 return std::find(lines.begin(), lines.end(), tick) != lines.end();
             };
             for (int waited = 0; waited < 5000 && !ticked(); waited += 20) {
                 ui::PumpEvents(20);
             }
             box.ClickButton("OK");
         },
         testsupport::ClickOk()});

    EXPECT_EQ(underBox, (Lines{"call ClaimDevice(1000)", "get ResultCode", "refresh",
                               "box: Fails to get the exclusive right for the device.", tick, "refresh",
                               "report Claim:\tFailed!\r\n\t\t ErrorCode = OPOS_E_ILLEGAL"}));
    Lines want = {"call Open(\"QuellorUSBMiniMSR\")",
                  "get ResultCode",
                  "box: This device has not been registered, or cannot use.",
                  "report Open:\tFailed!",
                  "report Open:\tOPOS_E_NOSERVICE",
                  "call Open(\"QuellorUSBMiniMSR\")",
                  "get ResultCode",
                  "timer 10 start 1000ms",
                  "get TracksToRead",
                  "put TracksToRead = 0",
                  "get ResultCode",
                  "refresh",
                  "report SetTracksToRead:\tSucceeded!",
                  "put DataEventEnabled = TRUE",
                  "report Open:\tSucceeded!"};
    want.insert(want.end(), closeHead.begin(), closeHead.end());
    for (const char* line :
         {"call Close()", "box: Could not close the device. Some error occurs!", "refresh", "report Close:\tFailed!"}) {
        want.push_back(line);
    }
    want.insert(want.end(), closeHead.begin(), closeHead.end());
    for (const char* line :
         {"call Close()", "timer 10 stop", "get State", "get DataEventEnabled", "report Close:\tSucceeded!"}) {
        want.push_back(line);
    }
    EXPECT_EQ(rest, want);
}

TEST_F(ConsoleTest, HiddenDeviceNameListAndThreadButton)
{
    Run([&](CMsrTestDlg& d) {
        for (int i = 0; i < d.GetCount(res::IDC_DEVICE_NAME); ++i) {
            d.SetCurSel(res::IDC_DEVICE_NAME, i);
            d.OnDeviceNameChange();
            const std::string item = d.GetItemString(res::IDC_DEVICE_NAME, i);
            EXPECT_EQ(d.m_strDeviceName, item.substr(item.find("QUELLOR")));
        }
        d.SetCurSel(res::IDC_DEVICE_NAME, d.GetCount(res::IDC_DEVICE_NAME) > 0 ? 0 : -1);
        d.OnDeviceNameChange();
        EXPECT_EQ(d.m_strDeviceName.rfind("QUELLOR", 0), 0u);

        // The worker only looks at the window handle: nothing is called or
        // written.
        script->ClearCalls();
        d.SendCommand(res::IDC_CREATE_THREAD);
        d.SendCommand(res::IDC_CREATE_THREAD);
        EXPECT_TRUE(script->Calls().empty());
        EXPECT_EQ(d.GetDlgItemText(res::IDC_REPORT), "");
    });
}

// While minimised, the window paints the application icon centred in its
// client area, and nothing of its own otherwise; painting reads nothing
// from the control.
TEST_F(ConsoleTest, MinimisedWindowShowsTheIconCentred)
{
    Run([&](CMsrTestDlg& d) {
        QWidget* w = d.Widget();
        ASSERT_NE(w, nullptr);
        // The window's own painting, without its controls and pages.
        auto paint = [w] {
            QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            return image;
        };
        ClearTranscript();
        const QImage normal = paint();
        w->showMinimized();
        ui::PumpEvents(50);
        ASSERT_TRUE(d.IsIconic());
        const QImage minimised = paint();
        w->showNormal();
        ui::PumpEvents(50);
        EXPECT_TRUE(Transcript().empty());

        ASSERT_FALSE(d.m_hIcon.isNull()) << "the application icon is loaded";
        const int size = ui::Dialog::SystemIconSize();
        QImage expected = normal.copy();
        QPainter painter(&expected);
        d.m_hIcon.paint(&painter, QRect((w->width() - size + 1) / 2, (w->height() - size + 1) / 2, size, size));
        painter.end();
        EXPECT_NE(minimised, normal) << "nothing drawn while minimised";
        EXPECT_TRUE(minimised == expected) << "the icon is not where it belongs";
    });
}

}  // namespace
