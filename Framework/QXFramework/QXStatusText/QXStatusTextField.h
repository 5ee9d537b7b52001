#pragma once

#include "Framework/QXFramework/QXStatusText/QXCharacterSet.h"
#include "Framework/QXFramework/QXStatusText/QXCloudView.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <vector>

class QXTextField_;

// An editable one-line status description inside a speech bubble (the cloud) that the control
// draws in its cloud colour; around the cloud the control stays clear. Text, font, keyboard
// settings and first-responder calls pass to the inner field; its delegate calls pass to the
// owner's delegate (with the inner field), answering yes while there is none.
class QXStatusTextField : public QXCloudView {
public:
    explicit QXStatusTextField(const QRectF& frame = QRectF());
    ~QXStatusTextField() override;

    QXTextField_* textField() const { return textField_; }
    std::weak_ptr<ui::TextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ui::TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    QString text() const;
    void setText(const QString& text);
    ui::Font font() const;
    void setFont(const ui::Font& font);
    ui::Color textColor() const;
    void setTextColor(const ui::Color& color);
    ui::TextAlignment textAlignment() const;
    void setTextAlignment(ui::TextAlignment alignment);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    bool adjustsFontSizeToFitWidth() const;
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    qreal minimumFontSize() const;
    void setMinimumFontSize(qreal size);
    const std::vector<QXCharacterSet>& prohibitedCharacterSets() const;
    void setProhibitedCharacterSets(std::vector<QXCharacterSet> sets);
    ui::TextAutocapitalizationType autocapitalizationType() const;
    void setAutocapitalizationType(ui::TextAutocapitalizationType type);
    ui::TextAutocorrectionType autocorrectionType() const;
    void setAutocorrectionType(ui::TextAutocorrectionType type);
    bool enablesReturnKeyAutomatically() const;
    void setEnablesReturnKeyAutomatically(bool enables);
    ui::KeyboardAppearance keyboardAppearance() const;
    void setKeyboardAppearance(ui::KeyboardAppearance appearance);
    ui::KeyboardType keyboardType() const;
    void setKeyboardType(ui::KeyboardType type);
    ui::ReturnKeyType returnKeyType() const;
    void setReturnKeyType(ui::ReturnKeyType type);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

protected:
    ui::View* cloudContent() const override;

private:
    class FieldDelegate;

    QXTextField_* textField_ = nullptr;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::weak_ptr<ui::TextFieldDelegate> delegate_;
};
