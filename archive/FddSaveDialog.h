#pragma once
// The shape shared by the project and master disk save dialogs: the target
// disk list `Combo1`, the status label `Label6`, and the save itself (dump
// into the text, pack, split over the disks) with the progress window.
#include "archive/M_FDD関係.h"
#include "platform/Drives.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;

class FddSaveDialog : public QDialog {
public:
    QComboBox *Combo1;
    QLabel *Label6;

    // The disks Combo1 lists, in its order.
    const std::vector<Drives::Disk> &disks() const { return m_disks; }
    bool busy() const { return m_busy; }

protected:
    explicit FddSaveDialog(QWidget *parent);
    // Fills Combo1 and selects the first disk; false after the drive
    // message when the disks cannot be read.
    bool fillDisks();
    // The inputs and buttons disabled while a save runs (Combo1 besides).
    void setInputs(std::vector<QWidget *> inputs) { m_inputs = std::move(inputs); }

    struct Save {
        std::function<QByteArray(const Fdd::Progress &)> dump;
        QString textName;          // the text in the work folder
        QString base;              // the archive's and the parts' base name
        QString format;            // the parts' number format
        bool removeArchive = false;  // after a finished save
        // the progress window's step text for a dump step (1-based)
        std::function<QString(int step)> stepText;
    };
    // Runs the save to the chosen disk and closes the dialog. Whichever way
    // it ends, the text is gone from the work folder, and so is the archive
    // unless the save finished and keeps it (removeArchive false) or the
    // pack never reached an archive that was there before.
    void runSave(const Save &s);

    void reject() override;   // not while a save runs

private:
    std::vector<Drives::Disk> m_disks;
    std::vector<QWidget *> m_inputs;
    bool m_busy = false;
    QString m_statusIdle;
};
