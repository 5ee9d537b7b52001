#pragma once

#include "platform/ui/Label.h"

// A title label that draws its text as one line two points higher than a label would,
// truncated at the tail to the width it is given.
class QXPaddedLabel : public ui::Label {
public:
    explicit QXPaddedLabel(const QRectF& frame = QRectF());
    void drawRect(const QRectF& rect) override;
};
