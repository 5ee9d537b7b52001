/*
 * Extends Control with five tables of values held by control state (titles, two title colours,
 * images, background images) and with pointers to a label and two image views. Touches and setters
 * change flags in Control, which then calls stateDidChange(), overridden here, so the button hears
 * of highlighting, selection and disabling without watching touches itself. The geometry methods
 * form a chain: bounds give a content rectangle, which in turn is the argument for the title and
 * image rectangles.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <QHash>

namespace ui {

// Pointers are enough for this header, so the two view classes are only declared; code that calls
// through titleLabel() or imageView() must include their own headers.
class ImageView;
class Label;

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

// A control showing a title and an image (side by side) over a background image, each chosen
// per state (normal, highlighted, selected, disabled; a state without its own value shows the
// normal one).
class Button : public Control {
public:
    // The default argument makes this the default constructor too, and explicit keeps a rectangle
    // from turning into a button unnoticed.
    explicit Button(const QRectF& frame = QRectF());
    explicit Button(ButtonType type);
    static Button* buttonWithType(ButtonType type);
    ~Button() override;

    // A button is told apart by what it says it does: its title (an untitled one by itself).
    QString shownItem() const override;

    ButtonType buttonType() const { return type_; }

    void setTitleForState(const QString& title, ControlState state);
    void setTitleColorForState(const Color& color, ControlState state);
    void setTitleShadowColorForState(const Color& color, ControlState state);
    void setImageForState(const Image& image, ControlState state);
    void setBackgroundImageForState(const Image& image, ControlState state);
    QString titleForState(ControlState state) const;
    Color titleColorForState(ControlState state) const;
    Color titleShadowColorForState(ControlState state) const;
    Image imageForState(ControlState state) const;
    Image backgroundImageForState(ControlState state) const;

    QString currentTitle() const;
    Color currentTitleColor() const;
    Color currentTitleShadowColor() const;
    Image currentImage() const;
    Image currentBackgroundImage() const;

    Label* titleLabel() const { return titleLabel_; }
    ImageView* imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    // The getters return copies, so changing one edge takes three steps: read the insets, alter
    // the copy, set it back.
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows);
    bool reversesTitleShadowWhenHighlighted() const { return reversesTitleShadowWhenHighlighted_; }
    void setReversesTitleShadowWhenHighlighted(bool reverses);

    // These depend on the rectangle passed in and are const, so a layout can be worked out for a
    // size the button does not have.
    QRectF backgroundRectForBounds(const QRectF& bounds) const;
    QRectF contentRectForBounds(const QRectF& bounds) const;
    QRectF titleRectForContentRect(const QRectF& contentRect) const;
    QRectF imageRectForContentRect(const QRectF& contentRect) const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    // Control calls this after storing the changed flag, so state() already gives the new value,
    // and it is not called when a setter gets the value it has. The base version asks for a
    // redraw, which an override replaces unless it calls it.
    void stateDidChange() override;

private:
    template <class T>
    T valueForState(const QHash<unsigned, T>& values, ControlState state) const;
    void updateContent();
    Image adjustedImage(const Image& image) const;
    QSizeF titleSize() const;

    ButtonType type_ = ButtonType::Custom;
    // An unsigned key has room for combined flags: highlighted and selected together are 1 | 4 =
    // 5, a different key from 1 or 4.
    QHash<unsigned, QString> titles_;
    QHash<unsigned, Color> titleColors_;
    QHash<unsigned, Color> titleShadowColors_;
    QHash<unsigned, Image> images_;
    QHash<unsigned, Image> backgroundImages_;
    ImageView* backgroundView_ = nullptr;
    ImageView* imageView_ = nullptr;
    Label* titleLabel_ = nullptr;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
    bool reversesTitleShadowWhenHighlighted_ = false;
};

} // namespace ui
