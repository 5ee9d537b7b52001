/*
 * Wraps a single inner field in the cloud and forwards the control's text interface to it, so
 * text, font and keyboard settings live in that field and no copy here can fall out of step.
 * Delegate traffic runs the other way: the field talks to a FieldDelegate, which looks up the
 * owner's delegate afresh on each call. The delegate can therefore be set, swapped or destroyed at
 * any time without touching the field. FieldDelegate refers back to its owner by a raw pointer,
 * which the owner's destructor has to clear.
 */
#include "Framework/QXFramework/QXStatusText/QXStatusTextField.h"

#include "Framework/QXFramework/QXStatusText/QXTextField_.h"

// The inner field's delegate: hands every question and report to the owner's delegate.
class QXStatusTextField::FieldDelegate : public ui::TextFieldDelegate {
public:
    explicit FieldDelegate(QXStatusTextField* owner) : owner_(owner) {}

    // Locking the weak pointer gives the caller a shared reference, so the delegate cannot be
    // destroyed in the middle of the call it is answering. The result is null once the owner has
    // gone, when no delegate was set, or when the one set has expired.
    std::shared_ptr<ui::TextFieldDelegate> target() const { return owner_ ? owner_->delegate_.lock() : nullptr; }

    bool textFieldShouldBeginEditing(ui::TextField* field) override
    {
        auto d = target();
        return d ? d->textFieldShouldBeginEditing(field) : true;
    }
    void textFieldDidBeginEditing(ui::TextField* field) override
    {
        if (auto d = target())
            d->textFieldDidBeginEditing(field);
    }
    bool textFieldShouldEndEditing(ui::TextField* field) override
    {
        auto d = target();
        return d ? d->textFieldShouldEndEditing(field) : true;
    }
    void textFieldDidEndEditing(ui::TextField* field) override
    {
        if (auto d = target())
            d->textFieldDidEndEditing(field);
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override
    {
        auto d = target();
        return d ? d->textFieldShouldChangeCharactersInRangeReplacementString(field, range, replacement) : true;
    }
    bool textFieldShouldClear(ui::TextField* field) override
    {
        auto d = target();
        return d ? d->textFieldShouldClear(field) : true;
    }
    bool textFieldShouldReturn(ui::TextField* field) override
    {
        auto d = target();
        return d ? d->textFieldShouldReturn(field) : true;
    }

    // Not owned, and null after the owner's destructor has run, so target() has to test it before
    // reading delegate_.
    QXStatusTextField* owner_;
};

QXStatusTextField::QXStatusTextField(const QRectF& frame) : QXCloudView(frame)
{

    textField_ = new QXTextField_(bounds());
    // Alpha 0 keeps the field clear so that the cloud behind it shows through. The qualified name
    // calls the ui::View version directly, bypassing any override in the field's own classes.
    textField_->ui::View::setBackgroundColor(ui::Color::colorWithWhiteAlpha(1.0, 0));
    textField_->setTextColor(ui::Color::whiteColor());
    fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    // The control keeps its own shared reference in fieldDelegate_, so the object lives at least
    // until the destructor, however the field itself holds it.
    textField_->setDelegate(fieldDelegate_);
    // These two settings belong together: text too wide for the field is shrunk, with 10 as the
    // smallest font size. Both are only defaults and can be changed through the setters below.
    textField_->setAdjustsFontSizeToFitWidth(true);
    textField_->setMinimumFontSize(10.0);
    textField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    addSubview(textField_);
    setCornerRadius(5.0);
}

QXStatusTextField::~QXStatusTextField()
{
    // Another shared reference may keep the FieldDelegate alive after this control. Clearing the
    // pointer first makes target() return null from then on, rather than read delegate_ in a
    // destroyed object.
    fieldDelegate_->owner_ = nullptr;
}

QString QXStatusTextField::text() const { return textField_->text(); }
// The filter for prohibited characters sits in QXTextField_::setText, so the call must go through
// that type. The text read back may be shorter than the text set: with a set that contains '1',
// "a1b" comes back as "ab".
void QXStatusTextField::setText(const QString& text) { textField_->setText(text); }
ui::Font QXStatusTextField::font() const { return textField_->font(); }
void QXStatusTextField::setFont(const ui::Font& font) { textField_->setFont(font); }
ui::Color QXStatusTextField::textColor() const { return textField_->textColor(); }
void QXStatusTextField::setTextColor(const ui::Color& color) { textField_->setTextColor(color); }
ui::TextAlignment QXStatusTextField::textAlignment() const { return textField_->textAlignment(); }
void QXStatusTextField::setTextAlignment(ui::TextAlignment alignment) { textField_->setTextAlignment(alignment); }
QString QXStatusTextField::placeholder() const { return textField_->placeholder(); }
void QXStatusTextField::setPlaceholder(const QString& placeholder) { textField_->setPlaceholder(placeholder); }
bool QXStatusTextField::adjustsFontSizeToFitWidth() const { return textField_->adjustsFontSizeToFitWidth(); }
void QXStatusTextField::setAdjustsFontSizeToFitWidth(bool adjusts) { textField_->setAdjustsFontSizeToFitWidth(adjusts); }
qreal QXStatusTextField::minimumFontSize() const { return textField_->minimumFontSize(); }
void QXStatusTextField::setMinimumFontSize(qreal size) { textField_->setMinimumFontSize(size); }

// The reference points at the inner field's own vector, so its contents change with the next
// setProhibitedCharacterSets.
const std::vector<QXCharacterSet>& QXStatusTextField::prohibitedCharacterSets() const
{
    return textField_->prohibitedCharacterSets();
}

// The sets are only stored. Text already in the field stays as it is until the next setText
// filters it.
void QXStatusTextField::setProhibitedCharacterSets(std::vector<QXCharacterSet> sets)
{
    textField_->setProhibitedCharacterSets(std::move(sets));
}

ui::TextAutocapitalizationType QXStatusTextField::autocapitalizationType() const
{
    return textField_->autocapitalizationType();
}

void QXStatusTextField::setAutocapitalizationType(ui::TextAutocapitalizationType type)
{
    textField_->setAutocapitalizationType(type);
}

ui::TextAutocorrectionType QXStatusTextField::autocorrectionType() const { return textField_->autocorrectionType(); }
void QXStatusTextField::setAutocorrectionType(ui::TextAutocorrectionType type) { textField_->setAutocorrectionType(type); }

bool QXStatusTextField::enablesReturnKeyAutomatically() const
{
    return textField_->enablesReturnKeyAutomatically();
}

void QXStatusTextField::setEnablesReturnKeyAutomatically(bool enables)
{
    textField_->setEnablesReturnKeyAutomatically(enables);
}

ui::KeyboardAppearance QXStatusTextField::keyboardAppearance() const { return textField_->keyboardAppearance(); }
void QXStatusTextField::setKeyboardAppearance(ui::KeyboardAppearance appearance) { textField_->setKeyboardAppearance(appearance); }
ui::KeyboardType QXStatusTextField::keyboardType() const { return textField_->keyboardType(); }
void QXStatusTextField::setKeyboardType(ui::KeyboardType type) { textField_->setKeyboardType(type); }
ui::ReturnKeyType QXStatusTextField::returnKeyType() const { return textField_->returnKeyType(); }
void QXStatusTextField::setReturnKeyType(ui::ReturnKeyType type) { textField_->setReturnKeyType(type); }
bool QXStatusTextField::isSecureTextEntry() const { return textField_->isSecureTextEntry(); }
void QXStatusTextField::setSecureTextEntry(bool secure) { textField_->setSecureTextEntry(secure); }

// Focus belongs to the inner field, so the three responder calls have to be redirected together;
// otherwise the control could take focus in one view and ask about it in another.
bool QXStatusTextField::becomeFirstResponder()
{
    return textField_->becomeFirstResponder();
}

bool QXStatusTextField::resignFirstResponder()
{
    return textField_->resignFirstResponder();
}

bool QXStatusTextField::isFirstResponder() const
{
    return textField_->isFirstResponder();
}

// Gives QXCloudView access to the field as a plain view, so the base needs no knowledge of its
// type.
ui::View* QXStatusTextField::cloudContent() const
{
    return textField_;
}
