#pragma once
#include <memory>

class DlgMsg;
class QObject;
class QWidget;
namespace Busy {
class Watch;
}

// The 処理中 window while an import reads its source and writes the
// project: shown at once, its bar following the rows (Busy::step), the
// window system's events handled meanwhile so that the program keeps
// answering, though no window closes before the import ends; gone when
// this goes.
class ImportProgress {
public:
    explicit ImportProgress(QWidget *parent);
    ~ImportProgress();
    ImportProgress(const ImportProgress &) = delete;
    ImportProgress &operator=(const ImportProgress &) = delete;

private:
    std::unique_ptr<DlgMsg> m_dlg;
    std::unique_ptr<Busy::Watch> m_watch;
    std::unique_ptr<QObject> m_closeGuard;
};
