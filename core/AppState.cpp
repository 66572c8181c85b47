/*
 * Holds the one AppState, built on first use; a reset overwrites it in place, so references from
 * G() stay valid.
 */
#include "core/AppState.h"

namespace {
AppState &instance() {
    static AppState s;
    return s;
}
}

AppState &G() { return instance(); }

void resetAppState() { instance() = AppState(); }
