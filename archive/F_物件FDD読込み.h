#pragma once
#include "platform/Drives.h"

#include <QDialog>
#include <vector>

class MainList;
class QComboBox;
class QLabel;
class QPushButton;
class Spread;

// Loads a project (parts .001, .002 …) or masters (.101, .102 …) from disks:
// joins the parts, unpacks the text and reads it back after checking it whole.
class F_物件FDD読込み : public QDialog {
public:
    explicit F_物件FDD読込み(QWidget *parent = nullptr);

    QLabel *Label2, *Label3;
    QComboBox *Drive1;
    Spread *vaSpread1;
    QPushButton *Close, *Command1;

    // Lists the first parts on the chosen disk, newest first.
    void FDD_Read_Proc();
    const std::vector<Drives::Disk> &disks() const { return m_disks; }
    // The number of the project a load wrote, or "".
    const QString &loadedKojiNo() const { return m_loadedKojiNo; }

    // Loads the take-off server's RC master databases from the parts whose
    // first is `fileName` on the chosen disk. Nothing calls it.
    void RC_MstDB_Load(const QString &fileName, const QString &serverFolder);

    // 物件管理 › FDD読込 (mode "0") and ﾏｽﾀ-管理 › FDD読込 (mode "1").
    static void open(MainList &main, const QString &mode);

protected:
    void reject() override;   // not while a load runs

private:
    void loadCommand();
    void load(const QString &name, bool project);
    std::vector<Drives::Disk> m_disks;
    bool m_busy = false;
    QString m_loadedKojiNo;
};
