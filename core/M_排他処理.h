#pragma once
#include <QString>
#include <cstdint>

// Advisory locks in the table 排他. A request's scan and insert run in one
// serialised transaction, so two workstations cannot both be granted.
// After each write of the table the engine's log is settled, so that a
// release takes no room that a disk filled meanwhile no longer has.
//
// Set_Haita sets G().HaitaResult (a Haita::Result). Refusals are shown here.
// loginName is the user chosen in the login window (kind 0 only).
class Db;

// What a lock request asks for. Project kinds lock one construction number
// and are refused only while another user has that number open; exclusive
// kinds are refused while any other user holds any row (logged in counts).
// The numbers are those stored in older data and test fixtures: kept.
namespace Haita {
enum Kind : long {
    None = -1,         // a command that takes no lock
    Login = 0,         // the login row (処理番号 0, no number)
    Gaiyo = 1,         // project: overview sheet
    Bowling = 2,       // project: boring log
    Kutai = 3,         // project: structure quantities
    Mitumori = 4,      // project: amounts
    Siage = 7,         // project: finishing quantities
    KutaiBukake = 5,   // exclusive: structure rate estimate
    TaniTanka = 6,     // exclusive: unit price estimate
    Bukken = 10,       // exclusive: project management (copy, delete, renumber, archive)
    Master = 11,       // exclusive: master maintenance
    External = 12,     // exclusive: imports, exchange and the user list
};

// The outcome of the last Set_Haita, kept in G().HaitaResult.
enum Result : std::uint8_t {
    Granted = 0,
    ProjectInUse = 1,   // another user has this project open: do not open it
    Refused = 2,        // exclusive work refused: another user is working
};
}  // namespace Haita

// The request itself, without messages or shared state (safe to run on
// any thread with its own connection). Returns the result and, on a
// refusal, the message to show.
struct HaitaDecision {
    std::uint8_t result = 0;
    QString message;
};
HaitaDecision requestLock(Db &db, const QString &loginUser, long kind, const QString &koujiNo, const QString &mode,
                          const QString &loginName = QString());

void Set_Haita(long kind, const QString &koujiNo, const QString &mode, const QString &loginName = QString());
void Reset_Haita(const QString &shoriNo, bool del, const QString &mode);

// Lock clearing.
void clearUserLocks(const QString &user);
void clearAllLocks();
bool userHasLocks(const QString &user);

// The login lock (kind 0), taken only while the user holds no row at all;
// check and insert are one serialised step. False: the user holds rows.
bool takeLoginLock(const QString &user);
