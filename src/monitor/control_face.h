// The hosted MSR control's face: the small box that stands for the control
// in its container's window. It shows at a glance whether the reader is
// there (a dot: green present, red absent, grey no reader open) and flashes
// on each read (green good, red failed). Its tooltip, and its accessible
// name and description, name the reader (service, port or input device)
// and its state and give the last failure's reason. Double-click or Enter
// (or the accessible press action) opens the reader monitor.
#pragma once

#include "monitor/reader_monitor_window.h"
#include "monitor/session_log.h"
#include "strivo/msr/reader_activity.h"

#include <QFrame>
#include <QPointer>

#include <memory>
#include <string>

class QTimer;

namespace monitor {

class ControlFace : public QFrame {
    Q_OBJECT

public:
    enum class Flash { None, Good, Failed };

    explicit ControlFace(QWidget* parent = nullptr);
    ~ControlFace() override;

    Presence presence() const { return log_.presence(); }
    Flash flash() const { return flash_; }
    // The reader monitor, once opened (null before).
    ReaderMonitorWindow* Monitor() const { return monitor_.data(); }

    // Takes one activity of a reader (on the face's thread).
    void OnReaderActivity(const strivo::msr::ReaderActivity& activity);
    // Opens the reader monitor, or brings it to the front.
    void OnOpenMonitor();

    // How long a flash lasts (700 ms unless changed; tests lengthen it).
    static void SetFlashMs(int ms);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void ShowState();

    SessionLog log_;
    Flash flash_ = Flash::None;
    QTimer* flashTimer_ = nullptr;
    QPointer<ReaderMonitorWindow> monitor_;
    std::unique_ptr<strivo::msr::ActivityWatch> watch_;  // made last, ended first
};

// Makes the dialog layer show this face for the MSR control (opos::kMsrClsid)
// in every window that hosts it.
void InstallControlFace();

}  // namespace monitor
