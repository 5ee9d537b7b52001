#pragma once

#include <QRectF>

#include "platform/ui/Color.h"

// The application's navigation bars are a flat dark fill (red 48, green 48, blue 55) instead
// of the platform's bar background.
ui::Color qxNavigationBarFillColor();
// Fills `rect` of the current graphics context with that colour: a navigation bar's drawRect.
void qxNavigationBarDrawRect(const QRectF& rect);
// Makes every navigation bar of the application draw with qxNavigationBarDrawRect
// (the application delegate does this once at start).
void qxInstallNavigationBarDrawing();
