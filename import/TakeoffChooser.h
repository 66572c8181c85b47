#pragma once
#include "import/TakeoffServer.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class Spread;
class TextBox;

// The source choosers of the take-off programs' server databases: frmDoc
// (QRT/RC, by RC_Ver), frm仕上In (QRT/仕上, by FN_Ver) and F_QRT取込VERIDAN
// (VERIDAN, its projects listed by its user database). Connecting checks
// the server and lists the version's projects; OK hands the chosen one to
// the import. Closing releases the user's exclusive locks.
class TakeoffChooser : public QDialog {
public:
    enum class Program { RC, FN, UN };
    // The import of a chosen project: false when its target dialog was
    // cancelled (the chooser then stays open).
    using Importer = std::function<bool(const TakeoffServer::Source &, const QString &project)>;

    TakeoffChooser(Program program, const TakeoffServer::Version &version, Importer importer,
                   QWidget *parent = nullptr);

    void connectServer();   // 接 続
    void fillList();        // RC_t / FN_t
    void okCommand();
    void sortBy(int col);   // a header click

    QPushButton *cmdOK, *cmdCancel, *Command1;
    QLabel *Label1, *Label2;
    QComboBox *cmbSrv;
    // QRT/RC Ver.5 alone: the folder box and the chosen folder
    QLabel *Label4, *Lbl_DataFullPath;
    QComboBox *ImCombo;
    TextBox *txtName;
    Spread *vaSpread1;

protected:
    void done(int r) override;

private:
    void buildButtons(QGridLayout *grid);
    void buildServerRow(QGridLayout *grid);
    void buildFolderRows(QGridLayout *grid);
    void buildList(QGridLayout *grid);
    void fillServers();
    void askPassword();   // Ctrl+Alt+S
    void setImCombo();    // the folder box, its root chosen
    void folderChosen();  // the list of the folder box's choice
    void clearList();
    void followRow(int row);
    QString programKey() const;   // where its last take-off server is kept
    Program m_program;
    TakeoffServer::Version m_version;
    Importer m_importer;
    QString m_server;     // the server the list was filled from
    QStringList m_listed; // the projects it listed
    QString m_folder;     // the folder it listed (versions kept in folders)
    bool m_nextAscending[3] = {true, false, true};   // by column: the next header click's direction
    bool m_released = false;
};
