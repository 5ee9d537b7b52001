#pragma once

#include "modules/contacts/directory/QXPubDirAPIHandler.h"

#include "platform/ui/View.h"

#include <QStringList>

#include <memory>

namespace ui {
class Label;
class TextField;
class TextFieldDelegate;
} // namespace ui

// One criterion of the directory search form: a description at the left and a field that
// either takes typed text or, in picker mode, opens a one- or two-column option panel instead
// of the keyboard. It turns what it holds into query entries (queryDictionary).
class QXAdvancedSearchFieldLabelView : public ui::View {
public:
    explicit QXAdvancedSearchFieldLabelView(const QRectF& frame = QRectF());
    ~QXAdvancedSearchFieldLabelView() override;

    // Told the text field's events that the field does not keep for itself.
    std::weak_ptr<ui::TextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ui::TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    // Makes another object the text field's own delegate.
    void setTextFieldDelegate(std::weak_ptr<ui::TextFieldDelegate> delegate);

    qreal descriptionWidth() const { return descriptionWidth_; }
    void setDescriptionWidth(qreal width);
    QString descriptionText() const { return descriptionText_; }
    void setDescriptionText(const QString& text);
    // The text field's text (what was typed or chosen).
    QString text() const;
    void setText(const QString& text);
    ui::Label* descriptionLabel();
    ui::TextField* textField();

    QString key() const { return key_; }
    void setKey(const QString& key) { key_ = key; }
    QString leftKey() const { return leftKey_; }
    void setLeftKey(const QString& key) { leftKey_ = key; }
    QString rightKey() const { return rightKey_; }
    void setRightKey(const QString& key) { rightKey_ = key; }

    // A one-column picker; ignored unless the lists are present and equally long.
    void setPickerKeysAndValues(const QStringList& keys, const QStringList& values);
    // A two-column picker (an empty right pair: one column); ignored unless both pairs are
    // equally long and the left one is present.
    void setDoublePickerLeftKeysLeftValuesRightKeysRightValues(const QStringList& leftKeys, const QStringList& leftValues,
                                                              const QStringList& rightKeys, const QStringList& rightValues);
    const QStringList& leftKeysArray() const { return leftKeysArray_; }
    const QStringList& leftValuesArray() const { return leftValuesArray_; }
    const QStringList& rightKeysArray() const { return rightKeysArray_; }
    const QStringList& rightValuesArray() const { return rightValuesArray_; }
    bool pickerModeEnabled() const { return !leftKeysArray_.isEmpty(); }

    // The choice: a null text when none was taken.
    QString value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }
    QString selectedOptionKey() const { return selectedOptionKey_; }
    void setSelectedOptionKey(const QString& key) { selectedOptionKey_ = key; }
    QString leftValue() const { return leftValue_; }
    void setLeftValue(const QString& value) { leftValue_ = value; }
    QString rightValue() const { return rightValue_; }
    void setRightValue(const QString& value) { rightValue_ = value; }
    QString selectedLeftOptionKey() const { return selectedLeftOptionKey_; }
    void setSelectedLeftOptionKey(const QString& key) { selectedLeftOptionKey_ = key; }
    QString selectedRightOptionKey() const { return selectedRightOptionKey_; }
    void setSelectedRightOptionKey(const QString& key) { selectedRightOptionKey_ = key; }

    // Opens the option panel in the view three levels up (the screen's view, above the table
    // that carries the form); the panel keeps itself alive while shown.
    void presentPicker();
    // The field's criteria; "0" from a picker means no restriction and sends nothing.
    QXPubDirQuery queryDictionary() const;

    // The choice of a panel.
    void takeOptionWithValueAndKey(const QString& value, const QString& key);
    void takeOptionsWithLeftValueAndLeftKeyRightValueAndRightKey(const QString& leftValue, const QString& leftKey,
                                                                const QString& rightValue, const QString& rightKey);

    void layoutSubviews() override;

private:
    class Events;
    friend class Events;

    std::weak_ptr<ui::TextFieldDelegate> delegate_;
    std::shared_ptr<Events> events_;
    qreal descriptionWidth_ = 60;
    QString descriptionText_;
    QString text_;
    ui::Label* descriptionLabel_ = nullptr;
    ui::TextField* textField_ = nullptr;
    QString key_, leftKey_, rightKey_;
    QStringList leftKeysArray_, leftValuesArray_, rightKeysArray_, rightValuesArray_;
    QString value_, selectedOptionKey_, leftValue_, selectedLeftOptionKey_, rightValue_, selectedRightOptionKey_;
};
