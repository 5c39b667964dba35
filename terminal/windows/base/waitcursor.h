#pragma once

#include <QGuiApplication>

// The hourglass for the time of a blocking step; the previous cursor comes back when the object
// goes, whatever way the step ends.
class TWaitCursor final
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};
