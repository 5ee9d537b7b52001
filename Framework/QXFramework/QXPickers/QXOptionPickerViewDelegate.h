#pragma once

#include "Framework/QXFramework/QXPickers/QXPickerViewDelegate.h"

#include <QString>
#include <QVariant>

class QXOptionPickerView;

// The owner of an option panel: told the option the user turns to, the one chosen with done
// (before the panel slides out) and again once the panel has gone.
class QXOptionPickerViewDelegate : public QXPickerViewDelegate {
public:
    virtual void optionPickerViewDidSelectValueKey(QXOptionPickerView*, const QVariant& /*value*/, const QString& /*key*/) {}
    virtual void optionPickerViewWillDismissWithValueAndKey(QXOptionPickerView*, const QVariant& /*value*/,
                                                            const QString& /*key*/) {}
    virtual void optionPickerViewDidDismissWithValueAndKey(QXOptionPickerView*, const QVariant& /*value*/,
                                                           const QString& /*key*/) {}
};
