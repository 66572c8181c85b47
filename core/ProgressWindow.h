#pragma once
#include <QString>
#include <memory>

class DlgMsg;
class QObject;
class QWidget;
namespace Busy {
class Watch;
}

// The 処理中 window while a long job (an import, a big save) runs on the
// user-interface thread: shown at once under its heading, its bar
// following the job's steps (Busy::step), the window system's events
// handled meanwhile so that the program keeps answering. It is modal: no
// other window takes input or closes before the job ends; what the user
// clicks or types meanwhile is dropped, not run once it ends. Gone when
// this goes.
//
// A job that can stop is offered with ｷｬﾝｾﾙ (Escape too): it asks
// Busy::cancelled() as it goes and ends.
class ProgressWindow {
public:
    enum Offer { Nothing, Cancel };
    ProgressWindow(QWidget *parent, const QString &heading, Offer offer = Nothing);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

private:
    std::unique_ptr<DlgMsg> m_dlg;
    std::unique_ptr<Busy::Watch> m_watch;
    std::unique_ptr<QObject> m_closeGuard;
};
