// The reader monitor: its list and counters for a scripted session, bounded
// whatever runs through it; the window on a real reader (the replay reader
// playing a capture), worked with keys, read as a screen reader reads it,
// and its session saved through the save dialog.
#include "monitor/reader_monitor_window.h"
#include "monitor/session_log.h"
#include "support/operator_script.h"
#include "support/scratch_folder.h"

#include "dialogkit/operator.h"
#include "strivo/msr/reader.h"
#include "strivo/msr/reader_activity.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace msr = strivo::msr;
using Kind = msr::ReaderActivity::Kind;

msr::ReaderActivity Activity(Kind kind, std::int64_t ms = 0)
{
    msr::ReaderActivity a;
    a.kind = kind;
    a.logicalName = "Counter";
    a.atUs = ms * 1000;
    return a;
}

msr::ReaderActivity Chunk(std::int64_t ms, std::string bytes)
{
    msr::ReaderActivity a = Activity(Kind::Chunk, ms);
    a.bytes = std::move(bytes);
    return a;
}

msr::ReaderActivity Ended(std::int64_t ms, std::string why, std::string text)
{
    msr::ReaderActivity a = Activity(Kind::SwipeEnded, ms);
    a.why = std::move(why);
    a.bytes = std::move(text);
    return a;
}

msr::ReaderActivity Outcome(bool delivered, std::vector<std::pair<int, msr::ReaderActivity::Track>> tracks,
                            std::string failedWhy = "")
{
    msr::ReaderActivity a = Activity(Kind::Outcome);
    a.delivered = delivered;
    a.failed = !failedWhy.empty();
    a.why = std::move(failedWhy);
    for (auto& [t, track] : tracks) {
        a.tracks[static_cast<std::size_t>(t - 1)] = track;
    }
    return a;
}

msr::ReaderActivity::Track Good(std::size_t length) { return {true, 0, "", length}; }
msr::ReaderActivity::Track Bad(std::int32_t code, std::string reason) { return {true, code, std::move(reason), 0}; }

// A scripted session, one activity a row, with the rows of the list it adds
// and the counters after it.
struct SessionRow {
    msr::ReaderActivity activity;
    std::vector<std::string> rows;
    const char* counters;  // "" when unchanged from the row before
};

std::vector<SessionRow> ScriptedSession()
{
    msr::ReaderActivity opened = Activity(Kind::Opened);
    opened.service = msr::kSerialService;
    opened.port = "/dev/ttyACM0";
    msr::ReaderActivity present = Activity(Kind::Connection);
    present.present = true;
    msr::ReaderActivity absent = Activity(Kind::Connection, 900);
    absent.why = "the reader is unplugged or switched off";
    const char* zero = "Swipes 0: 0 good, 0 unreadable, 0 dropped; track 1: 0 good, 0 failed; track 2: 0 good, 0 "
                       "failed; track 3: 0 good, 0 failed";
    return {
        {opened, {"Opened Counter: Strivo.SerialMSR on /dev/ttyACM0"}, zero},
        {present, {"Reader present"}, ""},
        {Chunk(100, "\x02%B41"), {"Swipe begins", "+0 ms  5 bytes  02 25 42 34 31  <STX>%B41"}, ""},
        {Chunk(112, "?;41=?\x03"), {"+12 ms  7 bytes  3f 3b 34 31 3d 3f 03  ?;41=?<ETX>"}, ""},
        {Ended(112, "ETX", "%B41?;41=?"), {"Swipe ends (ETX): 10 characters"}, ""},
        {Outcome(true, {{1, Good(5)}, {2, Good(5)}}),
         {"Track 1: good, 5 characters", "Track 2: good, 5 characters"},
         "Swipes 1: 1 good, 0 unreadable, 0 dropped; track 1: 1 good, 0 failed; track 2: 1 good, 0 failed; track 3: "
         "0 good, 0 failed"},
        {Chunk(113, "\x55"), {"+1 ms  1 bytes  55  U  (the check byte after ETX)"}, ""},
        {Chunk(500, "%E?;41=?\r"), {"Swipe begins", "+387 ms  9 bytes  25 45 3f 3b 34 31 3d 3f 0d  %E?;41=?<CR>"}, ""},
        {Ended(500, "terminator", "%E?;41=?"), {"Swipe ends (terminator): 8 characters"}, ""},
        {Outcome(true, {{1, Bad(204, "the reader could not read it")}, {2, Good(5)}}),
         {"Track 1: error 204 OPOS_EMSR_LRC: the reader could not read it", "Track 2: good, 5 characters"},
         "Swipes 2: 1 good, 0 unreadable, 0 dropped; track 1: 1 good, 1 failed; track 2: 2 good, 0 failed; track 3: "
         "0 good, 0 failed"},
        {Chunk(700, "noise"), {"Swipe begins", "+200 ms  5 bytes  6e 6f 69 73 65  noise"}, ""},
        {Ended(900, "idle gap", "noise"), {"Swipe ends (idle gap): 5 characters"}, ""},
        {Outcome(false, {}, "no track: 'n' is outside any track"),
         {"Dropped (the device is not enabled): Swipe failed: no track: 'n' is outside any track"},
         "Swipes 3: 1 good, 1 unreadable, 1 dropped; track 1: 1 good, 1 failed; track 2: 2 good, 0 failed; track 3: "
         "0 good, 0 failed"},
        {absent, {"Reader absent: the reader is unplugged or switched off"}, ""},
    };
}

TEST(SessionLogTest, ListsAndCountsAScriptedSession)
{
    monitor::SessionLog log;
    std::string counters;
    int line = 0;
    for (const SessionRow& row : ScriptedSession()) {
        SCOPED_TRACE("row " + std::to_string(line++));
        EXPECT_EQ(log.Take(row.activity), row.rows);
        if (*row.counters != '\0') {
            counters = row.counters;
        }
        EXPECT_EQ(log.CountersText(), counters);
    }
    EXPECT_EQ(log.PresenceText(), "absent: the reader is unplugged or switched off");
    EXPECT_EQ(log.LastFailure(), "no track: 'n' is outside any track");
    EXPECT_EQ(log.ReaderName(), "Strivo.SerialMSR on /dev/ttyACM0");

    // The capture: the header, each chunk and connection with its time
    // since the opening.
    std::istringstream capture(log.Capture(false));
    std::vector<std::string> lines;
    for (std::string l; std::getline(capture, l);) {
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind(R"({"format":"strivo-capture","version":1,"kind":"Strivo.SerialMSR",)", 0), 0u);
    EXPECT_EQ(lines[1], R"({"us":0,"connection":"present"})");
    EXPECT_EQ(lines[2], R"({"us":100000,"hex":"0225423431","text":"<STX>%B41"})");
    EXPECT_EQ(lines[7], R"({"us":900000,"connection":"absent","why":"the reader is unplugged or switched off"})");

    log.Clear();
    EXPECT_TRUE(log.Rows().empty());
    EXPECT_EQ(log.counters().swipes, 0u);
    EXPECT_EQ(log.presence(), monitor::Presence::Absent) << "clearing keeps the reader's state";
}

TEST(SessionLogTest, StaysBoundedWhateverRunsThroughIt)
{
    monitor::SessionLog log;
    log.Take(ScriptedSession()[0].activity);
    const std::size_t n = monitor::SessionLog::kMaxKept + 10;
    for (std::size_t i = 0; i < n; ++i) {
        log.Take(Chunk(static_cast<std::int64_t>(i), ";4111?\r"));
        log.Take(Ended(static_cast<std::int64_t>(i), "terminator", ";4111?"));
        log.Take(Outcome(true, {{2, Good(6)}}));
    }
    EXPECT_EQ(log.Rows().size(), monitor::SessionLog::kMaxRows);
    EXPECT_EQ(log.Rows().back(), "Track 2: good, 6 characters");
    EXPECT_EQ(log.counters().swipes, n);
    EXPECT_EQ(log.LetGo(), 10u);
    std::istringstream capture(log.Capture(false));
    std::size_t lines = 0;
    for (std::string l; std::getline(capture, l);) {
        ++lines;
    }
    EXPECT_EQ(lines, monitor::SessionLog::kMaxKept + 1);
}

// The window on the replay reader: what the capture holds, as the list
// shows it, read through the accessibility interface and worked with keys.
class MonitorWindowTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder folder{"strivo-monitor"};

    std::string WriteCapture()
    {
        const std::string path = (folder.path() / "field.capture").string();
        std::ofstream(path) << R"({"format":"strivo-capture","version":1,"kind":"Strivo.SerialMSR",)"
                               R"("settings":{"Port":"/dev/ttyACM0"}})"
                               "\n"
                               R"({"us":0,"hex":"25423431"})"
                               "\n"
                               R"({"us":4000,"hex":"3f3b34313d3f0d"})"
                               "\n"
                               R"({"us":300000,"hex":"3b"})"
                               "\n";
        return path;
    }
};

TEST_F(MonitorWindowTest, ShowsWhatTheReaderSentAndSavesIt)
{
    monitor::ReaderMonitorWindow window("Played");
    window.show();
    msr::Reader reader(
        msr::DeviceSource::Table({{"Played", msr::kReplayService, {{"File", WriteCapture()}, {"Speed", "fast"}}}}));
    ASSERT_TRUE(reader.Open("Played"));
    ASSERT_TRUE(reader.Claim(1000));
    ASSERT_TRUE(reader.SetDeviceEnabled(true));
    auto* list = window.findChild<QListWidget*>(QStringLiteral("activity"));
    ASSERT_NE(list, nullptr);
    // The last swipe ends at the pause after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Log().counters().swipes == 2; }, 5000)) << list->count();
    QTest::qWait(50);
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) {
        rows.push_back(list->item(i)->text().toStdString());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Opened Played: Strivo.SerialMSR on /dev/ttyACM0",
                        "Reader present",
                        "Swipe begins",
                        "+0 ms  4 bytes  25 42 34 31  %B41",
                        "+4 ms  7 bytes  3f 3b 34 31 3d 3f 0d  ?;41=?<CR>",
                        "Swipe ends (terminator): 10 characters",
                        "Track 1: good, 3 characters",
                        "Track 2: good, 3 characters",
                        "Swipe begins",
                        "+296 ms  1 bytes  3b  ;",
                        "Swipe ends (idle gap): 1 characters",
                        "Track 2: error 202 OPOS_EMSR_END: track 2: the text ends without its end sentinel '?'",
                    }));
    EXPECT_EQ(window.ConnectionText().toStdString(), "Played, Strivo.SerialMSR on /dev/ttyACM0: present");
    EXPECT_NE(window.CountersText().toStdString().find("Swipes 2: "), std::string::npos);

    // Read as a screen reader reads it: the list named by its label, each
    // row an item with its text.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), "What the reader sent");
    EXPECT_EQ(face->role(), QAccessible::List);

    // Tab goes through every control in order.
    window.activateWindow();
    list->setFocus();
    std::vector<std::string> order;
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        order.push_back(w->accessibleName().isEmpty() ? w->objectName().toStdString()
                                                      : w->accessibleName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Counters", "save", "saveMasked", "clear", "close", "Reader",
                                               "What the reader sent"}));

    // Save Capture... through the save dialog, answered by the operator.
    const std::filesystem::path saved = folder.path() / "saved.capture";
    {
        testsupport::OperatorScript script;
        script.Then([&](ui::ModalView& v) {
            EXPECT_EQ(v.Kind(), ui::ModalKind::FileDialog);
            v.AcceptFileName(saved.string());
        });
        auto* save = window.findChild<QPushButton*>(QStringLiteral("save"));
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        script.Finish();
    }
    std::ifstream in(saved);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 5u);
    // Times since the opening: the chunks 300 ms apart as recorded.
    EXPECT_NE(lines[2].find(R"(,"hex":"25423431","text":"%B41"})"), std::string::npos) << lines[2];
    EXPECT_NE(lines[4].find(R"(,"hex":"3b","text":";"})"), std::string::npos) << lines[4];
    EXPECT_EQ(std::filesystem::status(saved).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A save that cannot be done says why and leaves nothing behind.
    {
        testsupport::OperatorScript script;
        script.Then([&](ui::ModalView& v) { v.AcceptFileName((folder.path() / "no" / "such.capture").string()); });
        script.Then([&](ui::ModalView& v) {
            EXPECT_EQ(v.Kind(), ui::ModalKind::MessageBox);
            EXPECT_NE(v.Text().find("Cannot save the capture as"), std::string::npos) << v.Text();
            v.ClickButton("OK");
        });
        window.OnSaveMasked();
        script.Finish();
    }

    // Clear empties the list and the counters.
    auto* clear = window.findChild<QPushButton*>(QStringLiteral("clear"));
    QTest::keyClick(clear, Qt::Key_Space);
    EXPECT_EQ(list->count(), 0);
    EXPECT_NE(window.CountersText().toStdString().find("Swipes 0: "), std::string::npos);
    reader.Close();
}

}  // namespace
