/*
 * Sets the wait cursor for the object's lifetime; nested objects unwind in order, as Qt stacks
 * overrides.
 */
#pragma once

#include <QApplication>

// The hourglass while it lives.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
