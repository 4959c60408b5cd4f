// The simulated reader's own window next to the console: it opens with the
// device, its Swipe button delivers a card to the console while the console
// runs modally, and it closes with the device.
#include "integration_session.h"

#include "dialogkit/application.h"
#include "simwindow/sim_reader_window.h"

#include "support/keyboard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace integration {
namespace {

simwindow::SimReaderWindow* FindSimWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* sim = dynamic_cast<simwindow::SimReaderWindow*>(w); sim != nullptr && sim->isVisible()) {
            return sim;
        }
    }
    return nullptr;
}

TEST_F(IntegrationTest, SimReaderWindowOpensWithDeviceSwipesIntoConsoleAndCloses)
{
    simwindow::InstallSimReaderWindow();
    Run([&](CMsrTestDlg& d) {
        ASSERT_EQ(FindSimWindow(), nullptr) << "no window before the device is open";
        Press(res::IDC_OPEN);
        ASSERT_TRUE(WaitUntil([] { return FindSimWindow() != nullptr; }, 2000)) << "the reader's window never opened";
        QPointer<simwindow::SimReaderWindow> window = FindSimWindow();
        for (const char* name : {"cards", "swipe", "badSwipe", "unplug", "plug"}) {
            EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        }
        auto* cards = window->findChild<QListWidget*>(QStringLiteral("cards"));
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(cards->count(), static_cast<int>(opos::BuiltInTestCards().size()));

        Press(res::IDC_CLAIM);
        TickControlPage(control_ids::IDC_DEVICE_ENABLED);
        ASSERT_TRUE(ReportHas("SetDeviceEnabled", "Succeeded!")) << Report();

        // The window is usable while the console runs modally.
        cards->setCurrentRow(3);
        const opos::TestCard edited = window->EditedCard();
        EXPECT_EQ(edited.tracks, Card(3).tracks);
        auto* swipe = window->findChild<QAbstractButton*>(QStringLiteral("swipe"));
        ASSERT_NE(swipe, nullptr);
        ASSERT_TRUE(swipe->isEnabled());
        swipe->click();
        ASSERT_TRUE(WaitUntil([&] { return ReportHas("OnMsrDataEvent", "DataEvent is received."); }, 3000))
            << Report() << "\nwindow status: " << window->StatusText().toStdString();
        EXPECT_EQ(d.Page(CMsrTestDlg::kTrackData)->GetDlgItemText(track_data_ids::IDC_TRACK1_DATA), edited.tracks[0]);
        EXPECT_EQ(d.Page(CMsrTestDlg::kTrackData)->GetDlgItemText(track_data_ids::IDC_TRACK2_DATA), edited.tracks[1]);
        EXPECT_EQ(d.Page(CMsrTestDlg::kParsedData)->GetDlgItemText(parsed_data_ids::IDC_SURNAME), "CHAN");

        Press(res::IDC_CLOSE);
        ASSERT_TRUE(ReportHas("Close", "Succeeded!")) << Report();
        EXPECT_TRUE(WaitUntil([&] { return window.isNull() || !window->isVisible(); }, 2000))
            << "the reader's window stayed open after Close";
        EXPECT_EQ(FindSimWindow(), nullptr);
    });
}

// The console's window and the reader's both lie fully on the screen they
// open on, frames and title bars included (with the room the layer keeps
// for them), and side by side where the screen is wide enough for both.
// CTest runs this test again on a 1024x768 screen (STRIVO_TEST_SCREEN),
// where the console's window has to shrink to fit.
TEST_F(IntegrationTest, WindowsLieOnTheScreenSideBySide)
{
    simwindow::InstallSimReaderWindow();
    Run([&](CMsrTestDlg& d) {
        Press(res::IDC_OPEN);
        ASSERT_TRUE(WaitUntil([] { return FindSimWindow() != nullptr; }, 2000));
        QWidget* main = d.Widget();
        QWidget* sim = FindSimWindow();
        const QRect area = main->screen()->availableGeometry();
        // The frames as a window manager draws them: a title bar of up to
        // 36 pixels above, borders of 4.
        auto frame = [](QWidget* w) { return w->geometry().adjusted(-4, -36, 4, 4); };
        const QRect mainFrame = frame(main);
        const QRect simFrame = frame(sim);
        std::printf("screen %dx%d: console %dx%d at (%d,%d), reader %dx%d at (%d,%d)\n", area.width(), area.height(),
                    main->width(), main->height(), main->x(), main->y(), sim->width(), sim->height(), sim->x(),
                    sim->y());
        EXPECT_TRUE(area.contains(mainFrame)) << "the console's window leaves the screen";
        EXPECT_TRUE(area.contains(simFrame)) << "the reader's window leaves the screen";
        if (mainFrame.width() + 8 + simFrame.width() <= area.width()) {
            EXPECT_FALSE(mainFrame.intersects(simFrame)) << "the reader's window covers the console's";
        }
        // Where they do not fit side by side, it covers neither the report
        // nor Exit.
        for (int id : {res::IDC_REPORT, res::IDC_EXIT}) {
            QWidget* control = d.Item(id);
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            EXPECT_FALSE(onScreen.intersects(simFrame)) << "the reader's window covers control " << id;
        }
        Press(res::IDC_CLOSE);
    });
}

// The reader's window from the keyboard: Tab reaches every control in the
// order they stand, each named for assistive technology (a drop-down list
// by its name, valued by its item, with its label as relation), and a
// chosen card's fields show the start of each track.
TEST_F(IntegrationTest, SimReaderWindowFromTheKeyboard)
{
    simwindow::InstallSimReaderWindow();
    Run([&](CMsrTestDlg&) {
        Press(res::IDC_OPEN);
        ASSERT_TRUE(WaitUntil([] { return FindSimWindow() != nullptr; }, 2000));
        simwindow::SimReaderWindow* window = FindSimWindow();
        auto* cards = window->findChild<QListWidget*>(QStringLiteral("cards"));
        cards->setFocus();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const std::vector<std::string> stops = {"Test cards", "Name",   "Track 1",       "Track 2",
                                                "Track 3",    "Swipe",  "Fault",         "Faulty track",
                                                "Bad Swipe",  "Unplug", "DirectIO Event"};
        EXPECT_EQ(testsupport::TabCycle(window), stops);

        // Down in the list chooses the next card; its long tracks show their start.
        testsupport::Press(window, Qt::Key_Down);
        for (const char* name : {"track1", "track2", "track3"}) {
            auto* field = window->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->cursorPosition(), 0) << name;
        }
        // Each list as a screen reader reads it: the name is the value, the
        // label it is labelled by names it.
        struct ListRow {
            const char* object;
            const char* value;
            const char* label;
        };
        for (const ListRow& row :
             {ListRow{"badKind", "Start sentinel", "Fault"}, ListRow{"badTrack", "Track 1", "Faulty track"}}) {
            SCOPED_TRACE(row.object);
            auto* list = window->findChild<QWidget*>(QString::fromLatin1(row.object));
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
            EXPECT_EQ(face->role(), QAccessible::ComboBox);
            EXPECT_EQ(face->text(QAccessible::Name).toStdString(), row.value);
            EXPECT_EQ(face->text(QAccessible::Value).toStdString(), row.value);
            const auto labels = face->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0].first->text(QAccessible::Name).toStdString(), row.label);
        }
        Press(res::IDC_CLOSE);
    });
}

}  // namespace
}  // namespace integration
