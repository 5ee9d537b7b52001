/*
 * Declares the field together with its styles, modes and notification names. The text is kept by
 * the embedded editor alone, while appearance, modes and accessories are kept here and applied to
 * it. Control moves two ways: callers go through the setters and the responder methods, and the
 * editor reports through the four calls made for it, asking shouldChangeCharacters before a change
 * and calling textDidChangeByUser after it. The protected hooks switch editing_ on and off, and
 * the rest of the field adapts to that flag.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Range.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"

#include <memory>

class QGraphicsProxyWidget;
class QLineEdit;

namespace ui {

class Button;
class TextFieldEditor;

// The three notifications are posted with the field as their object, after the control's actions,
// and are left out if a callback before them deleted the field.
inline const QString TextFieldTextDidBeginEditingNotification = QStringLiteral("UITextFieldTextDidBeginEditingNotification");
inline const QString TextFieldTextDidChangeNotification = QStringLiteral("UITextFieldTextDidChangeNotification");
inline const QString TextFieldTextDidEndEditingNotification = QStringLiteral("UITextFieldTextDidEndEditingNotification");

// Besides the drawing, the style sets the text inset: 0 for None and 7 points on each side for the
// others. A background image hides the border but keeps that inset.
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// WhileEditing and UnlessEditing go by editing_, so accessories change when editing begins or
// ends.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// A one-line editable text: a Qt line edit embedded in the view, with placeholder, secure
// entry, border or background image, a clear button and left and right views. A tap makes it
// the first responder (the keyboard notifications follow); every change the user makes is
// first put to the delegate as a range and a replacement.
class TextField : public Control, public TextInputTraits {
public:
    explicit TextField(const QRectF& frame = QRectF());
    ~TextField() override;

    QString text() const;
    // Setting the text already shown does nothing.
    void setText(const QString& text);
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& placeholder);
    Font font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    Image background() const { return background_; }
    void setBackground(const Image& image);
    Image disabledBackground() const { return disabledBackground_; }
    void setDisabledBackground(const Image& image);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    // Takes effect the next time editing begins; the text is then emptied without asking
    // textFieldShouldClear.
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    qreal minimumFontSize() const { return minimumFontSize_; }
    // Has an effect only while adjustsFontSizeToFitWidth is on.
    void setMinimumFontSize(qreal size);

    // The field owns its left and right views; setting another deletes the one before.
    View* leftView() const { return leftView_; }
    void setLeftView(View* view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    View* rightView() const { return rightView_; }
    void setRightView(View* view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    // Even with Always, the right view is hidden as long as the clear button shows.
    void setRightViewMode(TextFieldViewMode mode);

    bool isEditing() const { return editing_; }
    std::weak_ptr<TextFieldDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // The rectangles are worked out for the bounds passed in, but those for text, placeholder and
    // editing also depend on which accessories are hidden at the moment.
    QRectF borderRectForBounds(const QRectF& bounds) const;
    QRectF textRectForBounds(const QRectF& bounds) const;
    QRectF placeholderRectForBounds(const QRectF& bounds) const;
    QRectF editingRectForBounds(const QRectF& bounds) const;
    QRectF clearButtonRectForBounds(const QRectF& bounds) const;
    QRectF leftViewRectForBounds(const QRectF& bounds) const;
    QRectF rightViewRectForBounds(const QRectF& bounds) const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    // True also when the field was not first responder to begin with; false means that the
    // delegate or the base class refused.
    bool resignFirstResponder() override;

    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    void setEnabled(bool enabled) override;

    // The embedded editor (the test driver types into it).
    QLineEdit* lineEdit() const;

    // Called by the editor.
    bool shouldChangeCharacters(const Range& range, const QString& replacement);
    void textDidChangeByUser();
    void returnKeyPressed();
    void escapeKeyPressed();

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void textInputTraitsDidChange() override;
    void didMoveToWindow() override;

private:
    bool showsForMode(TextFieldViewMode mode) const;
    void updateEditorFont();
    void updateAccessoryVisibility();
    void clearButtonTapped();

    // Belongs to the proxy, which in turn goes with the layer, so neither is deleted by the field.
    TextFieldEditor* editor_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
    Button* clearButton_ = nullptr;
    QString placeholder_;
    // The size asked for; the editor's own font may be smaller while the text is shrunk to fit.
    Font font_ = Font::systemFontOfSize(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    Image background_;
    Image disabledBackground_;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    bool adjustsFontSizeToFitWidth_ = false;
    qreal minimumFontSize_ = 0;
    View* leftView_ = nullptr;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    View* rightView_ = nullptr;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    // Set and cleared only in didBecomeFirstResponder and didResignFirstResponder, before anyone
    // is told.
    bool editing_ = false;
    // Held weakly, so its owner has to keep it alive; once it is gone the field behaves as if it
    // had no delegate.
    std::weak_ptr<TextFieldDelegate> delegate_;
};

} // namespace ui
