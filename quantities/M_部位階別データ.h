#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class Db;

// Load and save of the two quantity entry tables, RC階部位材料別 and
// 鉄骨階別部位別: one sheet per material (部材コード), one stored row per
// used sheet row (NO = the sheet row), names on the sheet and codes in the
// table. No widgets: the windows hand over and take back the sheet texts.

struct CodeName {
    QString code;    // as stored, as text
    QString name;
};

// What a sheet column holds and how it reaches its table column.
struct EntryColumn {
    enum class Kind {
        Floor,    // floor name <-> 階コード (0 when empty or not found)
        Part,     // part name <-> 部位コード (0 when empty or not found; the name is trimmed)
        Code,     // a name of a project code list <-> its code (Null when not found)
        Text,     // the text itself; `empty` is stored for an empty cell
        Number,   // a number; 0 for an empty cell
        Free      // shown only, never loaded or saved
    };
    Kind kind = Kind::Free;
    QString column;        // the table column
    int list = 0;          // Code: index into EntryLists::codeLists
    QString empty;         // Text: what an empty cell stores
};

struct EntryTab {
    int material = 0;      // 部材コード
    std::vector<EntryColumn> columns;   // sheet columns 1..n
};

struct EntryDef {
    QString table;
    std::vector<EntryTab> tabs;
    bool writesFloorClass = false;      // 階区分コード from the floor code (1; 2-10 → 2; else 3)
};

// The lookups of one window, in read order: the first match wins.
struct EntryLists {
    std::vector<CodeName> floors, parts;
    std::vector<std::vector<CodeName>> codeLists;
};

// One sheet row: its texts, and where it came from. A row loaded from a
// stored row remembers it: a cell the user leaves as loaded keeps the stored
// value (also a code that no longer resolves to a name), and so do the
// table columns the sheet does not show. A gap is a row that the stored
// numbering skipped; left blank, it is not written.
struct EntryRow {
    QStringList texts;
    int stored = -1;       // index into EntryData::stored; -1 none
    bool gap = false;
};

struct EntryData {
    QStringList fields;                  // the table's columns as read
    std::vector<QVariantList> stored;    // the rows as read, every field
    std::vector<QStringList> storedTexts;   // their texts as loaded
    std::vector<std::vector<EntryRow>> tabs;   // sheet rows 1..(largest NO) per tab
    std::vector<int> unshown;            // stored rows no sheet can show (other 部材コード, NO < 1)
};

EntryData Entry_Load(Db &data, const EntryDef &def, const EntryLists &lists, const QString &kojiNo);

// The error of a number cell that holds no number: empty when every number
// cell holds a number or nothing. `tabCaptions` name the tabs in the message.
QString Entry_CheckNumbers(const EntryDef &def, const std::vector<std::vector<EntryRow>> &tabs,
                           const QStringList &tabCaptions);

// Replaces the project's rows by the sheets' rows, from row 1 to the last
// row used on each sheet, in one transaction; the rows no sheet can show
// are written back as they were. Written only while kojiNo is still the
// project named kojiMeisyo (requireProject).
void Entry_Save(Db &data, const EntryDef &def, const EntryLists &lists, const QString &kojiNo, const QString &kojiMeisyo,
                const EntryData &loaded, const std::vector<std::vector<EntryRow>> &tabs);

// The lists the two windows read.
std::vector<CodeName> readCodeNames(Db &db, const QString &sql, const QVariantList &params = {});
std::vector<CodeName> projectCodeList(Db &data, const QString &table, const QString &kojiNo);
// The project's floors of 物件用階 (階コード, 階名称), in read order or by code.
std::vector<CodeName> projectFloors(Db &data, const QString &kojiNo, bool byCode);
QStringList namesOf(const std::vector<CodeName> &list, bool trimmed = false);
