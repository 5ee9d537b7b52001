#pragma once

#include "Framework/QXFramework/QXPickers/QXPickerView.h"

#include <QStringList>
#include <QVariantList>

class QXOptionPickerViewDelegate;
namespace ui {
class PickerView;
}

// A one-wheel panel offering options, each a display text (key) with a value. With a prompt,
// the prompt is the first row (value -1) and "Gotowe" stays disabled while it is selected.
// The panel keeps its own copies of the keys and values.
class QXOptionPickerView : public QXPickerView {
public:
    static constexpr int kPromptValue = -1;

    // Null (and a logged "Options cannot be empty or nil!") unless the keys and values are
    // equally many and at least one.
    static QXOptionPickerView* initWithDelegateKeysValuesAndPrompt(std::weak_ptr<QXOptionPickerViewDelegate> delegate,
                                                                   const QStringList& keys, const QVariantList& values,
                                                                   const QString& prompt);
    static QXOptionPickerView* initWithDelegateKeysValues(std::weak_ptr<QXOptionPickerViewDelegate> delegate,
                                                          const QStringList& keys, const QVariantList& values);
    ~QXOptionPickerView() override;

    // Selects the key's row first (when it is an option), then shows the panel.
    void showInViewWithSelectedOptionKey(ui::View* host, const QString& key);
    void removeOptionForKey(const QString& key);
    // Null when there are no options.
    QString selectedOptionKey() const;
    QVariant optionValueForKey(const QString& key) const;
    const QStringList& optionKeys() const { return optionKeys_; }
    const QVariantList& optionValues() const { return optionValues_; }
    ui::PickerView* optionPicker() const;

    void pickerViewDidSelectRowInComponent(qsizetype row, qsizetype component);
    void done() override;
    void hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context) override;

private:
    class Options;
    QXOptionPickerView(ui::PickerView* picker, std::weak_ptr<QXOptionPickerViewDelegate> delegate,
                       const QStringList& keys, const QVariantList& values, const QString& prompt);
    std::shared_ptr<QXOptionPickerViewDelegate> optionDelegate() const;

    QStringList optionKeys_;
    QVariantList optionValues_;
    std::shared_ptr<Options> options_;
};
