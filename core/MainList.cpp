#include "core/MainList.h"

#include <algorithm>

namespace {
// The newest list is the one shown; tests may hold several at once.
std::vector<MainList *> &lists() {
    static std::vector<MainList *> v;
    return v;
}
}  // namespace

MainList::MainList() { lists().push_back(this); }

MainList::~MainList() { std::erase(lists(), this); }

MainList *MainList::current() { return lists().empty() ? nullptr : lists().back(); }
