#pragma once

#include "modules/recent/QXChatsListTableCellLayer.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewCellMainView.h"

// The main view of a chat list row: draws through its cell and keeps the row's animatable
// content width.
class QXChatsListTableCellMainView : public QXTableViewCellMainView {
public:
    explicit QXChatsListTableCellMainView(const QRectF& frame = QRectF());

    QXChatsListTableCellLayer* qxLayer() { return &layer_; }
    const QXChatsListTableCellLayer* qxLayer() const { return &layer_; }

private:
    QXChatsListTableCellLayer layer_;
};
