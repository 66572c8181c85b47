#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Db;

// The thirteen code/name masters (番号, 名称) of the master database.
struct CodeNameMaster {
    int kind;          // Mst_Kind, 1 to 13
    QString table;
    QString title;     // shown in the maintenance window's title box
    const char *menu;  // the main window's menu item
};
const std::vector<CodeNameMaster> &codeNameMasters();
// Throws QrtError for a kind outside 1 to 13.
const CodeNameMaster &codeNameMaster(int kind);

struct MasterRow {
    QString code;      // 番号 as text
    QString name;      // 名称 as stored ("" for Null)
};
// Every row ordered by 番号.
std::vector<MasterRow> readMaster(Db &db, const QString &table);
// Every 名称 as stored, in the order the database returns them.
QStringList masterNames(Db &db, const QString &table);
// Replaces the table by the names, 番号 = position from 1, in one transaction.
void saveMaster(Db &db, const QString &table, const QStringList &names);
