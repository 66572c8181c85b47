#pragma once
#include <QString>
#include <cstdint>

// Advisory locks in the table 排他. A request's scan and insert run in one
// serialised transaction, so two workstations cannot both be granted.
//
// Sets G().HaitaResult: 0 granted, 1 project edited by another user,
// 2 exclusive work refused. Refusals are shown here. loginName is the user
// chosen in the login window (kind 0 only).
class Db;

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
