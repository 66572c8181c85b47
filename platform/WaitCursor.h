/*
 * Sets the override cursor when built and restores it when destroyed, on early returns and
 * exceptions too.
 */
#pragma once
#include <QCursor>
#include <QGuiApplication>

// The hourglass while a block runs.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
