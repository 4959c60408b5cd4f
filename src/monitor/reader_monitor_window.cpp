// The reader monitor window (see reader_monitor_window.h).
#include "monitor/reader_monitor_window.h"

#include "dialogkit/dialog_template.h"
#include "dialogkit/file_dialog.h"
#include "dialogkit/message_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace monitor {

ReaderMonitorWindow::ReaderMonitorWindow(const std::string& logicalName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReaderMonitorWindow"));
    setWindowTitle(logicalName.empty() ? tr("Reader Monitor")
                                       : tr("Reader Monitor - %1").arg(QString::fromStdString(logicalName)));
    BuildLayout();
    ConnectSignals();
    ShowState();
    resize(880, 540);
    // The list has the focus when the window opens: the arrow keys go
    // through what arrived.
    list_->setFocus();
    // The reader reports on its own thread; each activity is handed to this
    // window's thread, and is dropped there once the window is gone.
    QPointer<ReaderMonitorWindow> self(this);
    watch_ = std::make_unique<strivo::msr::ActivityWatch>(logicalName, [self](const strivo::msr::ReaderActivity& a) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, a] {
                if (self) {
                    self->OnReaderActivity(a);
                }
            },
            Qt::QueuedConnection);
    });
}

ReaderMonitorWindow::~ReaderMonitorWindow() { watch_.reset(); }

void ReaderMonitorWindow::BuildLayout()
{
    auto* top = new QVBoxLayout(this);

    connection_ = new QLabel(this);
    connection_->setObjectName(QStringLiteral("connection"));
    connection_->setWordWrap(true);
    connection_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    connection_->setFocusPolicy(Qt::StrongFocus);
    connection_->setAccessibleName(tr("Reader"));
    top->addWidget(connection_);

    // The label is the list's buddy, so a screen reader names the list by it.
    auto* listLabel = new QLabel(tr("&What the reader sent:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("activity"));
    list_->setAccessibleName(tr("What the reader sent"));
    list_->setUniformItemSizes(true);
    list_->setMinimumSize(560, 260);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    list_->setFont(mono);
    listLabel->setBuddy(list_);
    top->addWidget(listLabel);
    top->addWidget(list_, 1);

    counters_ = new QLabel(this);
    counters_->setObjectName(QStringLiteral("counters"));
    counters_->setWordWrap(true);
    counters_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    counters_->setFocusPolicy(Qt::StrongFocus);
    counters_->setAccessibleName(tr("Counters"));
    top->addWidget(counters_);

    auto* buttons = new QHBoxLayout;
    save_ = new QPushButton(tr("&Save Capture..."), this);
    save_->setObjectName(QStringLiteral("save"));
    saveMasked_ = new QPushButton(tr("Save &Masked..."), this);
    saveMasked_->setObjectName(QStringLiteral("saveMasked"));
    clear_ = new QPushButton(tr("C&lear"), this);
    clear_->setObjectName(QStringLiteral("clear"));
    close_ = new QPushButton(tr("&Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {save_, saveMasked_, clear_, close_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
}

void ReaderMonitorWindow::ConnectSignals()
{
    connect(save_, &QPushButton::clicked, this, &ReaderMonitorWindow::OnSaveCapture);
    connect(saveMasked_, &QPushButton::clicked, this, &ReaderMonitorWindow::OnSaveMasked);
    connect(clear_, &QPushButton::clicked, this, &ReaderMonitorWindow::OnClear);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

QString ReaderMonitorWindow::ConnectionText() const { return connection_->text(); }
QString ReaderMonitorWindow::CountersText() const { return counters_->text(); }

void ReaderMonitorWindow::ShowState()
{
    const std::string reader = log_.ReaderName();
    const std::string text = reader.empty()
                                 ? "No reader is open" + std::string(log_.LogicalName().empty() ? "" : " (") +
                                       log_.LogicalName() + (log_.LogicalName().empty() ? "" : ")")
                                 : log_.LogicalName() + ", " + reader + ": " + log_.PresenceText();
    connection_->setText(QString::fromStdString(text));
    counters_->setText(QString::fromStdString(log_.CountersText()));
    save_->setEnabled(log_.CanCapture());
    saveMasked_->setEnabled(log_.CanCapture());
}

void ReaderMonitorWindow::OnReaderActivity(const strivo::msr::ReaderActivity& activity)
{
    const std::vector<std::string> rows = log_.Take(activity);
    // The list follows the end unless the operator moved away from it.
    const bool atEnd = list_->count() == 0 || list_->currentRow() < 0 || list_->currentRow() == list_->count() - 1;
    for (const std::string& row : rows) {
        list_->addItem(QString::fromStdString(row));
    }
    const int over = list_->count() - static_cast<int>(SessionLog::kMaxRows);
    for (int i = 0; i < over; ++i) {
        delete list_->takeItem(0);
    }
    if (atEnd && !rows.empty()) {
        list_->setCurrentRow(list_->count() - 1);
    }
    if (activity.kind != strivo::msr::ReaderActivity::Kind::Chunk &&
        activity.kind != strivo::msr::ReaderActivity::Kind::Key) {
        ShowState();
    } else if (!save_->isEnabled()) {
        ShowState();
    }
}

void ReaderMonitorWindow::OnClear()
{
    log_.Clear();
    list_->clear();
    ShowState();
}

void ReaderMonitorWindow::OnSaveCapture() { Save(false); }
void ReaderMonitorWindow::OnSaveMasked() { Save(true); }

void ReaderMonitorWindow::Save(bool masked)
{
    ui::SaveFileOptions options;
    options.filter = "Capture file(*.capture)|*.capture|";
    options.defaultExt = "capture";
    options.initialName = (log_.LogicalName().empty() ? std::string("reader") : log_.LogicalName()) +
                          (masked ? "-masked" : "") + ".capture";
    std::string path;
    if (ui::RunSaveFileDialog(nullptr, options, &path) != ui::IDOK) {
        return;
    }
    std::string why;
    if (!SaveCapture(path, masked, why)) {
        ui::MessageBox(nullptr, why, "Reader Monitor", ui::MB_OK | ui::MB_ICONSTOP);
    }
}

bool ReaderMonitorWindow::SaveCapture(const std::string& path, bool masked, std::string& why) const
{
    const std::string text = log_.Capture(masked);
    if (text.empty()) {
        why = "There is nothing to save yet: no serial or keyboard reader has sent anything.";
        return false;
    }
    // Written beside the file and moved over it once complete, so that a
    // failure leaves an earlier file as it was; readable by its owner only,
    // since a capture holds card numbers.
    const std::string temp = path + ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "Cannot save the capture as " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            why = "Cannot save the capture as " + path + ": " + std::strerror(errno) + ".";
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        why = "Cannot save the capture as " + path + ": " + std::strerror(errno) + ".";
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace monitor
