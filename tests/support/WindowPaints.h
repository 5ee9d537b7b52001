#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>

class QGraphicsView;

namespace qxtest {

// What a window host's viewport paints, gathered from its paint events until taken, and how
// the window compares with its whole scene drawn afresh: painting only what changed must leave
// the window as a full drawing would.
class WindowPaints : public QObject {
public:
    explicit WindowPaints(QGraphicsView* host);

    // The viewport's pixels painted since the last call.
    QRegion take();
    // Lets the scene's updates reach the viewport and its paint events run.
    static void settle();
    // Pixels where what the window shows differs from its scene drawn afresh.
    int stalePixels() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QGraphicsView> host_;
    QRegion region_;
    mutable bool grabbing_ = false;
};

} // namespace qxtest
