/*
 * Gathers the regions of the viewport's paint events through an event filter, and counts the
 * pixels in which the window differs from a fresh drawing. Call settle() before take() or
 * stalePixels(), so that pending paints have run.
 */
#include "tests/support/WindowPaints.h"

#include "tests/support/EventLoop.h"

#include <QGraphicsView>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <utility>

namespace qxtest {

WindowPaints::WindowPaints(QGraphicsView* host) : host_(host)
{
    host->viewport()->installEventFilter(this);
}

QRegion WindowPaints::take()
{
    return std::exchange(region_, QRegion());
}

void WindowPaints::settle()
{
    for (int turn = 0; turn < 4; ++turn)
        drainEvents();
}

bool WindowPaints::eventFilter(QObject*, QEvent* event)
{
    // The fresh drawing of stalePixels() is no paint of the window.
    if (event->type() == QEvent::Paint && !grabbing_)
        region_ += static_cast<QPaintEvent*>(event)->region();
    // Returning true would keep the event from the viewport, which would then not paint.
    return false;
}

int WindowPaints::stalePixels() const
{
    const QImage shown = host_->screen()->grabWindow(host_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    grabbing_ = true;
    const QImage fresh = host_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    grabbing_ = false;
    // Images of different sizes have no matching pixels, so the whole drawing counts as stale.
    if (shown.size() != fresh.size())
        return fresh.width() * fresh.height();
    // Allows the rounding of antialiased edges drawn in pieces.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y) {
        // Reading lines as QRgb relies on the conversion of both images to 32 bits a pixel.
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            stale += !near(a[x], b[x]);
    }
    return stale;
}

} // namespace qxtest
