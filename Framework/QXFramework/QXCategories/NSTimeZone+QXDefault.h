#pragma once

#include <QTimeZone>

// The device's time zone, in which "today", calendar days and local times are reckoned.
// It is the system's zone unless a caller (a test, above all) fixes another one; a null or
// invalid zone given to the setter brings the system's zone back.
QTimeZone qxDefaultTimeZone();
void qxSetDefaultTimeZone(const QTimeZone& zone);
