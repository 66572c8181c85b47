#pragma once
// The main window's commands: each subsystem registers its own here and the
// main window, which knows no window, enables and wires every trigger found.
//
// A new command window needs, in its own .cpp, one registration line:
//
//     #include "core/Commands.h"
//     namespace {
//     const bool registered = Commands::add({{"mnu_bs", "Command14"}, Right::Bukken, Haita::Bukken,
//                                            [](MainList &list) { F_xxx::open(list); }});
//     }
//
// (menu items and buttons are named by their objectName; the main window's
// menus stay data in F_物件一覧.cpp.) The runner checks the right, takes the
// exclusive lock, runs, shows a QrtError and releases the lock, so open()
// needs none of that; it gets the list as MainList, never the main window.
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "core/MainList.h"

#include <QStringList>
#include <functional>
#include <vector>

struct Command {
    QStringList triggers;             // objectNames of menu items and buttons
    Right right = Right::None;        // refused with its message when missing
    Haita::Kind lock = Haita::None;   // an exclusive kind, held for the run only
    std::function<void(MainList &)> run;
};

namespace Commands {
// Registers a command (at static initialisation); returns true.
bool add(Command c);
const std::vector<Command> &all();
// The registered command a trigger runs, or nullptr.
const Command *find(const QString &trigger);

// The one edge of every command: right, lock, run, errors shown, lock
// released (also when the run failed or the lock was refused).
void run(const Command &c, MainList &list);
// Runs the command of a trigger; false when none is registered.
bool run(const QString &trigger, MainList &list);
}  // namespace Commands
