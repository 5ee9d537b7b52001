#pragma once

#include <QSizeF>

class QXStatusView;
namespace ui {
class Button;
}

// What a status header tells its owner; every operation is optional.
class QXStatusViewDelegate {
public:
    virtual ~QXStatusViewDelegate() = default;
    virtual void statusViewTapped(QXStatusView*) {}
    virtual void statusViewAvatarButtonPressed(QXStatusView*, ui::Button*) {}
    virtual void statusViewUpdatedSizeTo(QXStatusView*, const QSizeF&) {}
};
