#pragma once
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Db;

// Open_State: which project the record sheets load.
namespace OpenState {
enum : std::uint8_t {
    Start = 0,        // the main list is loading; a sheet's load turns it into Existing
    Existing = 1,     // an existing project: Cur_KojiNO / Cur_KojiMeisyo
    NewProject = 2,   // a project being created: New_KojiNO / New_KojiMeisyo, nothing stored yet
};
}
// Open_From: where the record sheets' 戻る returns.
namespace OpenFrom {
enum : std::uint8_t {
    List = 0,                  // refresh the main list
    BehindComparison = 1,      // the main list, hidden while a comparison window is up
    RcComparison = 2,          // show F_RC数量比較 again
    AmountComparison = 3,      // show F_見積金額比較 again
    StructureComparison = 4,   // show F_躯体数量比較 again
    NewProject = 5,            // refresh the main list; the project now exists
};
}
// Edit_Mode: whether the record sheets edit and save on leaving.
namespace EditMode {
enum : std::uint8_t {
    Unset = 0,   // before any opener
    Edit = 1,    // inputs editable, saved on leaving; every opener stores it
};
}

// The program's shared state: every window hands work to the next through
// these fields. One instance for the whole run, reached through G(); tests
// call resetAppState() between cases.
struct AppState {
    // connections, statement text, user
    std::shared_ptr<Db> DbMaster;
    std::shared_ptr<Db> DbData;
    QString SqlText;
    QString LoginUser;
    QVariant LoginUserV;
    QVariant ServerNameV;

    // current project and how the record sheets were opened
    QString Cur_KojiNO;
    QString Cur_KojiMeisyo;
    QVariant Cur_HeyaMeisyo;
    QString New_KojiNO;
    QString New_KojiMeisyo;
    std::uint8_t Open_State = OpenState::Start;   // an OpenState
    std::uint8_t Open_From = OpenFrom::List;  // an OpenFrom
    std::uint8_t Edit_Mode = EditMode::Unset;     // an EditMode
    std::uint8_t GaiyoMente_Flag = 0;
    QString GaiyoMente_KojiNO;   // the project the overview defaults are meant for

    // locks, rights, comparisons and searches
    std::uint8_t HaitaResult = 0;   // a Haita::Result of the last Set_Haita (core/M_排他処理.h)
    std::uint8_t Hikaku_Kind = 0;
    std::uint8_t Search_Flag = 0;
    QString Search_Youto;
    QString Search_Kozo;
    QVariant Last_KojiNO;
    std::uint8_t Mst_Kind = 0;
    std::uint8_t Bui_Mode = 0;
    std::uint8_t Bui_Row = 0;
    QVariant Bui_KaiCode;
    QVariant Bui_KaiName;
    std::uint8_t Gaisan_Kind = 0;
    QVariant Kaisu_U, Kaisu_O, Kaisu_PH;

    // print dialogs
    bool DateDlgOK = false;
    bool PrintDateFlag = false;
    long PageFrom = 0;
    long PageTo = 0;
    bool PageAll = false;
    std::uint8_t PageDlgResult = 0;

    // exchange and import choices
    std::uint8_t RC_Ver = 0;
    std::uint8_t FN_Ver = 0;
    QString FDD_Mode;
    QString AppDrive;
    QString OtherServerPath;
    QString OtherServerDrive;

    // keyboard and floor table
    std::array<std::uint8_t, 256> KeyState{};
    struct KaiRecord { QVariant code; QVariant name; };
    std::vector<KaiRecord> KaiKouseiTable;
    bool KaiKouseiLoaded = false;
};

AppState &G();
void resetAppState();
