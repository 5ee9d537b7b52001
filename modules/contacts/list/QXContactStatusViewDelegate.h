#pragma once

#include <QSizeF>

class QXContactStatusView;

// Told the size a contact status view took after an update.
class QXContactStatusViewDelegate {
public:
    virtual ~QXContactStatusViewDelegate() = default;
    virtual void contactStatusViewDidResizeTo(QXContactStatusView* view, const QSizeF& size) = 0;
};
