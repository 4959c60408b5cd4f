// The hosted MSR control's face (see control_face.h).
#include "monitor/control_face.h"

#include "dialogkit/hosted_face.h"
#include "strivo/msr/control_class.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace monitor {

namespace {

int g_flashMs = 700;

// The face as assistive technology sees it: a button (it opens the reader
// monitor) named with the reader's state, described as its tooltip.
class FaceAccessible : public QAccessibleWidget {
public:
    explicit FaceAccessible(ControlFace* face) : QAccessibleWidget(face, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            static_cast<ControlFace*>(widget())->OnOpenMonitor();
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList{};
    }
};

QAccessibleInterface* MakeFaceAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("monitor::ControlFace") && object != nullptr && object->isWidgetType()) {
        return new FaceAccessible(static_cast<ControlFace*>(object));
    }
    return nullptr;
}

}  // namespace

ControlFace::ControlFace(QWidget* parent) : QFrame(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(MakeFaceAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("ControlFace"));
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    flashTimer_ = new QTimer(this);
    flashTimer_->setSingleShot(true);
    connect(flashTimer_, &QTimer::timeout, this, [this] {
        flash_ = Flash::None;
        ShowState();
    });
    ShowState();
    QPointer<ControlFace> self(this);
    watch_ = std::make_unique<strivo::msr::ActivityWatch>("", [self](const strivo::msr::ReaderActivity& a) {
        // Only what the face shows is handed to its thread.
        using Kind = strivo::msr::ReaderActivity::Kind;
        if (a.kind == Kind::Chunk || a.kind == Kind::Key || a.kind == Kind::SwipeEnded || a.kind == Kind::Stripe) {
            return;
        }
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

ControlFace::~ControlFace()
{
    watch_.reset();
    delete monitor_.data();
}

void ControlFace::OnReaderActivity(const strivo::msr::ReaderActivity& a)
{
    log_.Take(a);
    if (a.kind == strivo::msr::ReaderActivity::Kind::Outcome && a.delivered) {
        bool good = !a.failed;
        for (const auto& track : a.tracks) {
            good = good && track.error == 0;
        }
        flash_ = good ? Flash::Good : Flash::Failed;
        flashTimer_->start(g_flashMs);
    }
    ShowState();
}

void ControlFace::ShowState()
{
    const QString base = property("strivoHostedName").toString().isEmpty() ? QStringLiteral("MSR control")
                                                                           : property("strivoHostedName").toString();
    QString state;
    switch (log_.presence()) {
    case Presence::Present:
        state = tr("reader present");
        break;
    case Presence::Absent:
        state = tr("reader absent");
        break;
    case Presence::NotOpen:
        state = tr("no reader open");
        break;
    }
    if (flash_ == Flash::Good) {
        state += tr(", card read");
    } else if (flash_ == Flash::Failed) {
        state += tr(", read failed");
    }
    const std::string reader = log_.ReaderName();
    QString description = reader.empty()
                              ? tr("No reader is open.")
                              : tr("Reader %1: %2 (%3).")
                                    .arg(QString::fromStdString(log_.LogicalName()), QString::fromStdString(reader),
                                         QString::fromStdString(log_.PresenceText()));
    if (!log_.LastFailure().empty()) {
        description += QLatin1Char('\n') + tr("Last failure: %1").arg(QString::fromStdString(log_.LastFailure()));
    }
    description += QLatin1Char('\n') + tr("Double-click or press Enter to open the reader monitor.");
    setAccessibleName(base + QStringLiteral(": ") + state);
    setAccessibleDescription(description);
    setToolTip(description);
    update();
}

bool ControlFace::event(QEvent* e)
{
    if (e->type() == QEvent::DynamicPropertyChange) {
        ShowState();
    }
    return QFrame::event(e);
}

void ControlFace::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect inner = contentsRect().adjusted(1, 1, -1, -1);
    if (flash_ != Flash::None) {
        p.fillRect(inner, flash_ == Flash::Good ? QColor(0x9be39b) : QColor(0xf2a0a0));
    }
    QColor dot(0x9a9a9a);
    if (log_.presence() == Presence::Present) {
        dot = QColor(0x1f9d3a);
    } else if (log_.presence() == Presence::Absent) {
        dot = QColor(0xc62828);
    }
    const int d = std::max(4, std::min(inner.width(), inner.height()) - 4);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.setBrush(dot);
    p.drawEllipse(QRect(0, 0, d, d).translated(inner.center() - QPoint(d / 2, d / 2)));
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner);
    }
}

void ControlFace::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OnOpenMonitor();
        e->accept();
        return;
    }
    QFrame::keyPressEvent(e);
}

void ControlFace::mouseDoubleClickEvent(QMouseEvent* e)
{
    OnOpenMonitor();
    QFrame::mouseDoubleClickEvent(e);
}

void ControlFace::SetFlashMs(int ms) { g_flashMs = ms; }

void ControlFace::OnOpenMonitor()
{
    if (monitor_.isNull()) {
        // A window of its own (no parent, so that it is not modal to nor
        // hidden with the console's window), ended with the face.
        monitor_ = new ReaderMonitorWindow(log_.LogicalName());
        monitor_->setAttribute(Qt::WA_DeleteOnClose);
    }
    monitor_->show();
    monitor_->raise();
    monitor_->activateWindow();
}

void InstallControlFace()
{
    ui::SetHostedFace(opos::kMsrClsid, [](QWidget* window) -> QWidget* { return new ControlFace(window); });
}

}  // namespace monitor
