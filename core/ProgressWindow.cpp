#include "core/ProgressWindow.h"
#include "core/DlgMsg.h"
#include "platform/Busy.h"
#include "platform/Repaint.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <algorithm>

namespace {
// A window the window manager asks to close while the job runs stays: the
// job holds the project database until it ends.
class CloseGuard : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Close && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()) {
            e->ignore();
            return true;
        }
        return false;
    }
};
}  // namespace

ProgressWindow::ProgressWindow(QWidget *parent, const QString &heading) : m_dlg(std::make_unique<DlgMsg>(parent)) {
    m_closeGuard = std::make_unique<CloseGuard>();
    qApp->installEventFilter(m_closeGuard.get());
    DlgMsg *d = m_dlg.get();
    d->setWindowModality(Qt::ApplicationModal);
    d->Label1->setText(heading);
    d->PrBar1->setVisible(true);
    d->PrBar1->setRange(0, 0);
    Repaint::shown(d);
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
}

ProgressWindow::~ProgressWindow() = default;
