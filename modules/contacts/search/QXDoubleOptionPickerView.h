#pragma once

#include "Framework/QXFramework/QXPickers/QXPickerView.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

class QXDoubleOptionPickerViewDelegate;
namespace ui {
class PickerView;
}

// A two-wheel panel: each column offers options, a display text (key) with a value. The panel
// keeps its own copies of the four lists.
class QXDoubleOptionPickerView : public QXPickerView {
public:
    // Null (and a logged "Options cannot be empty or nil!") unless each column has at least one
    // option and as many values as keys.
    static QXDoubleOptionPickerView* initWithDelegateLeftKeysLeftValuesRightKeysRightValues(
        std::weak_ptr<QXDoubleOptionPickerViewDelegate> delegate, const QStringList& leftKeys,
        const QVariantList& leftValues, const QStringList& rightKeys, const QVariantList& rightValues);
    ~QXDoubleOptionPickerView() override;

    // Selects the row of each key found in its column (a missing or unknown key leaves that
    // column as it is), then shows the panel.
    void showInViewWithSelectedLeftOptionKeyAndSelectedRightOptionKey(ui::View* host, const QString& leftKey,
                                                                     const QString& rightKey);
    // Null when the column has no options.
    QString selectedLeftOptionKey() const;
    QString selectedRightOptionKey() const;
    QVariant optionValueForLeftKey(const QString& key) const;
    QVariant optionValueForRightKey(const QString& key) const;
    void removeOptionForLeftKey(const QString& key);
    void removeOptionForRightKey(const QString& key);
    ui::PickerView* optionPicker() const;

    const QStringList& leftOptionKeys() const { return leftOptionKeys_; }
    const QVariantList& leftOptionValues() const { return leftOptionValues_; }
    const QStringList& rightOptionKeys() const { return rightOptionKeys_; }
    const QVariantList& rightOptionValues() const { return rightOptionValues_; }

    void done() override;
    void hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context) override;

private:
    class Columns;
    QXDoubleOptionPickerView(ui::PickerView* picker, std::weak_ptr<QXDoubleOptionPickerViewDelegate> delegate,
                             const QStringList& leftKeys, const QVariantList& leftValues, const QStringList& rightKeys,
                             const QVariantList& rightValues);
    std::shared_ptr<QXDoubleOptionPickerViewDelegate> doubleDelegate() const;
    // The selected row's key and value of a column; false when it has none.
    bool selection(qsizetype component, QString& key, QVariant& value) const;

    QStringList leftOptionKeys_;
    QVariantList leftOptionValues_;
    QStringList rightOptionKeys_;
    QVariantList rightOptionValues_;
    std::shared_ptr<Columns> columns_;
};
