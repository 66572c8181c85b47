#pragma once
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Db;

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
    std::uint8_t Open_State = 0;
    std::uint8_t Open_From = 0;
    std::uint8_t Edit_Mode = 0;
    std::uint8_t GaiyoMente_Flag = 0;
    QString GaiyoMente_KojiNO;   // the project the overview defaults are meant for

    // locks, rights, comparisons and searches
    std::uint8_t HaitaResult = 0;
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
