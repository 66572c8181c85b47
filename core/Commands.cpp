/*
 * Collects commands in one list while the program starts, then finds them by trigger name and runs
 * them between the right check and the lock release.
 */
#include "core/Commands.h"
#include "core/AppState.h"
#include "core/M_物件管理.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"

namespace Commands {
namespace {
// A function-local static, since other files register during their own static initialisation, in
// no fixed order.
std::vector<Command> &registry() {
    static std::vector<Command> r;
    return r;
}
}  // namespace

bool add(Command c) {
    registry().push_back(std::move(c));
    return true;
}

const std::vector<Command> &all() { return registry(); }

// The first match wins when two commands share a trigger. The pointer goes stale if a later add
// moves the vector.
const Command *find(const QString &trigger) {
    for (const Command &c : registry())
        if (c.triggers.contains(trigger))
            return &c;
    return nullptr;
}

void run(const Command &c, MainList &list) {
    bool locked = false;   // a refused or failed request took nothing
    try {
        if (!hasRight(c.right)) {
            MsgBox::show(missingRightMessage(c.right));
            return;
        }
        if (c.lock != Haita::None) {
            Set_Haita(c.lock, QStringLiteral("0"), QString());
            if (G().HaitaResult != Haita::Granted)
                return;
            locked = true;
        }
        // Errors are caught below, so the release still follows a failed run.
        c.run(list);
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    if (locked)
        releaseExclusiveLocks();
}

bool run(const QString &trigger, MainList &list) {
    const Command *c = find(trigger);
    if (!c)
        return false;
    run(*c, list);
    return true;
}
}  // namespace Commands
