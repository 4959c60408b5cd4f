// The reader monitor: a window of the device component that shows what a
// reader sends as it arrives. It names the reader (service, port or input
// device) and whether it is there, lists each chunk of bytes or key with the
// milliseconds since the one before, in hex and as text with its control
// bytes named, where each swipe begins and ends and why, and each track's
// outcome with its code and reason, and counts the swipes, the good and
// failed reads of each track and the swipes dropped. "Save Capture..." and
// "Save Masked..." write what it kept as a capture file (see
// strivo/msr/reader_activity.h).
//
// Every control is reached with Tab and named for a screen reader; the list
// and the capture are bounded (SessionLog).
#pragma once

#include "monitor/session_log.h"
#include "strivo/msr/reader_activity.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace monitor {

class ReaderMonitorWindow : public QWidget {
public:
    // Watches the reader of that logical name ("" for every reader of the
    // process).
    explicit ReaderMonitorWindow(const std::string& logicalName, QWidget* parent = nullptr);
    ~ReaderMonitorWindow() override;

    const SessionLog& Log() const { return log_; }
    QString ConnectionText() const;
    QString CountersText() const;

    // Takes one activity (on the window's thread; the watch posts each
    // here).
    void OnReaderActivity(const strivo::msr::ReaderActivity& activity);
    // The buttons' actions.
    void OnSaveCapture();
    void OnSaveMasked();
    void OnClear();
    // Writes the capture into path; false with why.
    bool SaveCapture(const std::string& path, bool masked, std::string& why) const;

private:
    void BuildLayout();
    void ConnectSignals();
    void ShowState();
    void Save(bool masked);

    SessionLog log_;
    QLabel* connection_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* counters_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveMasked_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* close_ = nullptr;
    std::unique_ptr<strivo::msr::ActivityWatch> watch_;  // made last, ended first
};

}  // namespace monitor
