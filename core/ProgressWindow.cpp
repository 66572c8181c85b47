#include "core/ProgressWindow.h"
#include "core/DlgMsg.h"
#include "platform/Busy.h"
#include "platform/Repaint.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {
// A window the window manager asks to close while the job runs stays: the
// job holds the project database until it ends. Escape, which would hide
// the window and with it the modality, asks the job to stop where it can.
class CloseGuard : public QObject {
public:
    CloseGuard(QWidget *dlg, bool cancellable) : m_dlg(dlg), m_cancellable(cancellable) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Close && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()) {
            e->ignore();
            return true;
        }
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && o->isWidgetType()
            && static_cast<QWidget *>(o)->window() == m_dlg) {
            if (m_cancellable)
                Busy::cancel();
            return true;
        }
        return false;
    }

private:
    QWidget *m_dlg;
    bool m_cancellable;
};
}  // namespace

ProgressWindow::ProgressWindow(QWidget *parent, const QString &heading, Offer offer)
    : m_dlg(std::make_unique<DlgMsg>(parent)) {
    DlgMsg *d = m_dlg.get();
    m_closeGuard = std::make_unique<CloseGuard>(d, offer == Cancel);
    qApp->installEventFilter(m_closeGuard.get());
    d->setWindowModality(Qt::ApplicationModal);
    d->Label1->setText(heading);
    d->PrBar1->setVisible(true);
    d->PrBar1->setRange(0, 0);
    if (offer == Cancel) {
        d->cmdCancel->setVisible(true);
        QObject::connect(d->cmdCancel, &QPushButton::clicked, [] { Busy::cancel(); });
    }
    // the watch first: a ｷｬﾝｾﾙ pressed as soon as the window shows is its
    m_watch = std::make_unique<Busy::Watch>([d](const QString &what, qint64 done, qint64 total) {
        const QLocale c = QLocale::c();
        if (total > 0) {
            // a bar of at most a few thousand steps: QProgressBar counts in int
            const int scale = int(std::max<qint64>(1, total / 10000));
            d->PrBar1->setRange(0, int(total / scale));
            d->PrBar1->setValue(int(std::min(done, total) / scale));
            d->Label2->setText(QStringLiteral("%1  %2 / %3 行").arg(what, c.toString(done), c.toString(total)));
        } else {
            d->PrBar1->setRange(0, 0);
            d->Label2->setText(QStringLiteral("%1  %2 行").arg(what, c.toString(done)));
        }
    }, true);
    Repaint::shown(d);
}

ProgressWindow::~ProgressWindow() = default;
