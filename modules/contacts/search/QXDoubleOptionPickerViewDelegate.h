#pragma once

#include "Framework/QXFramework/QXPickers/QXPickerViewDelegate.h"

#include <QString>
#include <QVariant>

class QXDoubleOptionPickerView;

// The owner of a two-column option panel: told both columns' choice when "Gotowe" is pressed
// (before the panel slides out) and again once it has gone (not after a cancel).
class QXDoubleOptionPickerViewDelegate : public QXPickerViewDelegate {
public:
    virtual void optionPickerViewWillDismissWithLeftValueAndLeftKeyRightValueAndRightKey(
        QXDoubleOptionPickerView*, const QVariant& /*leftValue*/, const QString& /*leftKey*/,
        const QVariant& /*rightValue*/, const QString& /*rightKey*/)
    {
    }
    virtual void optionPickerViewDidDismissWithValueAndKeyRightValueAndRightKey(
        QXDoubleOptionPickerView*, const QVariant& /*leftValue*/, const QString& /*leftKey*/,
        const QVariant& /*rightValue*/, const QString& /*rightKey*/)
    {
    }
};
