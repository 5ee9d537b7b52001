/*
 * Lets a QLineEdit inside a graphics proxy hold and edit the text, while the view around it draws
 * the border, places the accessory views and takes part in the first responder protocol. Setters
 * keep a value here or in the editor and refresh what depends on it. Beginning and ending an edit
 * flip editing_, from which the font, the accessories and the text rectangle are worked out again.
 * The editor calls back with proposed and finished changes and with the return and escape keys,
 * and these are passed on to the delegate or to actions and observers.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextFieldEditor.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPointer>

namespace ui {

namespace {

// The picture is drawn on the first call and kept in a static, so the fields share one grey disc
// with a white cross.
Image clearButtonImage()
{
    static Image image;
    if (image)
        return image;
    graphicsBeginImageContextWithOptions(QSizeF(19, 19), false, 0);
    QPainter* p = graphicsGetCurrentContext();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(178, 178, 178));
    p->drawEllipse(QRectF(0.5, 0.5, 18, 18));
    p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(6, 6), QPointF(13, 13));
    p->drawLine(QPointF(13, 6), QPointF(6, 13));
    image = graphicsGetImageFromCurrentImageContext();
    graphicsEndImageContext();
    return image;
}

// The vertical part is centred in each case because layoutSubviews moves the whole editor to
// follow the field's own vertical alignment; here the line is only centred within that strip.
Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

TextField::TextField(const QRectF& frame) : Control(frame)
{
    setOpaque(false);
    setContentVerticalAlignment(ControlContentVerticalAlignment::Top);
    editor_ = new TextFieldEditor(this);
    proxy_ = new QGraphicsProxyWidget(layer());
    // The proxy takes ownership of the editor, so the editor is deleted together with it.
    proxy_->setWidget(editor_);
    // A negative z puts the proxy below sibling items at the default 0, so those are painted over
    // the editor and get the mouse first. It still paints above its parent layer.
    proxy_->setZValue(-0.5);
    // The button has to exist before the text signal is connected below, since
    // updateAccessoryVisibility uses it without a null check.
    clearButton_ = new Button(QRectF(QPointF(0, 0), clearButtonImage().size()));
    clearButton_->setImageForState(clearButtonImage(), ControlStateFlag::Normal);
    clearButton_->setHidden(true);
    // Both callbacks hold this guarded pointer, which turns null when the field is destroyed, so a
    // late call does nothing.
    QPointer<TextField> self(this);
    clearButton_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
        if (self)
            self->clearButtonTapped();
    }, ControlEvent::TouchUpInside);
    addSubview(clearButton_);
    // textChanged comes for setText and clear as well as for typing, so the clear button follows
    // the text whoever changed it.
    QObject::connect(editor_, &QLineEdit::textChanged, editor_, [self](const QString&) {
        if (self)
            self->updateAccessoryVisibility();
    });
    updateEditorFont();
    setTextColor(textColor_);
}

// The base version is called by name, which skips textFieldShouldEndEditing: a delegate cannot
// keep a field that is being destroyed as first responder.
TextField::~TextField()
{
    if (isFirstResponder()) {
        Responder::resignFirstResponder();
    }
    // The proxy (and the editor it holds) goes with the layer.
}

QLineEdit* TextField::lineEdit() const
{
    return editor_;
}

QString TextField::text() const
{
    return editor_->text();
}

// QLineEdit leaves the cursor at the end of a new text and scrolls to it, so outside editing the
// cursor goes back to 0 to show the beginning of a long text. During editing it stays at the end,
// where typing goes on. This path does not call textDidChangeByUser, as the change is the
// program's own.
void TextField::setText(const QString& text)
{
    if (text == editor_->text())
        return;
    editor_->setText(text);
    if (!editing_)
        editor_->setCursorPosition(0);
    updateEditorFont();
    updateAccessoryVisibility();
}

void TextField::setPlaceholder(const QString& placeholder)
{
    placeholder_ = placeholder;
    editor_->setPlaceholderText(placeholder);
}

void TextField::setFont(const Font& font)
{
    font_ = font.isNull() ? Font::systemFontOfSize(12) : font;
    updateEditorFont();
    setNeedsLayout();
}

void TextField::setTextColor(const Color& color)
{
    textColor_ = color.isValid() ? color : Color::blackColor();
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Text, textColor_.qColor());
    palette.setColor(QPalette::PlaceholderText, QColor(178, 178, 178));
    // The editor must not paint a background of its own, or it would cover the border or image
    // that drawRect has put behind it.
    palette.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(palette);
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    editor_->setAlignment(qtAlignment(alignment));
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    borderStyle_ = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setBackground(const Image& image)
{
    background_ = image;
    setNeedsDisplay();
}

void TextField::setDisabledBackground(const Image& image)
{
    disabledBackground_ = image;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    clearButtonMode_ = mode;
    updateAccessoryVisibility();
}

void TextField::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjustsFontSizeToFitWidth_ = adjusts;
    updateEditorFont();
}

void TextField::setMinimumFontSize(qreal size)
{
    minimumFontSize_ = size;
    updateEditorFont();
}

// A false result from replaceOwnedSubview ends the call with the visibility and layout left as
// they were. Otherwise the new view is shown or hidden by the current mode at once, since its own
// hidden flag knows nothing of that mode.
void TextField::setLeftView(View* view)
{
    if (!replaceOwnedSubview(leftView_, view))
        return;
    updateAccessoryVisibility();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    leftViewMode_ = mode;
    updateAccessoryVisibility();
}

void TextField::setRightView(View* view)
{
    if (!replaceOwnedSubview(rightView_, view))
        return;
    updateAccessoryVisibility();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    rightViewMode_ = mode;
    updateAccessoryVisibility();
}

void TextField::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    editor_->setEnabled(enabled);
    // The resignation goes through the field's own method, so the delegate is asked as it is for
    // any other end of editing.
    if (!enabled && isFirstResponder())
        resignFirstResponder();
}

bool TextField::showsForMode(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return editing_;
    case TextFieldViewMode::UnlessEditing:
        return !editing_;
    case TextFieldViewMode::Always:
        return true;
    }
    return false;
}

// The clear button is decided first because the right view depends on it: both sit at the right
// edge, and the button wins. With both modes Always and the text "abc" the button shows and the
// right view is hidden; once the text is empty the button goes and the right view comes back. The
// layout follows, as the width left for the text changes with them.
void TextField::updateAccessoryVisibility()
{
    clearButton_->setHidden(!showsForMode(clearButtonMode_) || editor_->text().isEmpty() || !isEnabled());
    if (leftView_)
        leftView_->setHidden(!showsForMode(leftViewMode_));
    if (rightView_)
        rightView_->setHidden(!showsForMode(rightViewMode_) || !clearButton_->isHidden());
    setNeedsLayout();
}

// Shrinks the font to fit only while the field is not being edited, so typing happens at full
// size. Measuring starts from font_ and not from the size last shown, which lets the text grow
// back when it gets shorter. A minimum size below 1, such as the default 0, is raised to 1.
void TextField::updateEditorFont()
{
    Font font = font_;
    if (adjustsFontSizeToFitWidth_ && !editing_ && !editor_->text().isEmpty()) {
        qreal actual = font_.pointSize();
        sizeWithFontMinFontSizeActualFontSizeForWidthLineBreakMode(editor_->text(), font_, std::max<qreal>(1, minimumFontSize_),
                                                                   &actual, textRectForBounds(bounds()).width(),
                                                                   LineBreakMode::Clip);
        font = font_.fontWithSize(actual);
    }
    editor_->setFont(font.qFont());
}

void TextField::textInputTraitsDidChange()
{
    editor_->setEchoMode(isSecureTextEntry() ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (keyboardType()) {
    case KeyboardType::EmailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::URL:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    case KeyboardType::NumberPad:
    case KeyboardType::DecimalPad:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardType::PhonePad:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    default:
        break;
    }
    // The secure hints are added to those of the keyboard type, so a secret number field still
    // asks for digits.
    if (isSecureTextEntry())
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    editor_->setInputMethodHints(hints);
}

// Geometry -----------------------------------------------------------------------------------

QRectF TextField::borderRectForBounds(const QRectF& bounds) const
{
    return bounds;
}

// Centres the view vertically at its own size and rounds the offset, which keeps it off half
// points: a view 20 high in a field 31 high is moved down by 6, not 5.5. The right view and the
// clear button are placed the same way.
QRectF TextField::leftViewRectForBounds(const QRectF& bounds) const
{
    if (!leftView_)
        return QRectF();
    const QSizeF size = leftView_->frame().size();
    return QRectF(bounds.x(), bounds.y() + std::round((bounds.height() - size.height()) / 2), size.width(), size.height());
}

QRectF TextField::rightViewRectForBounds(const QRectF& bounds) const
{
    if (!rightView_)
        return QRectF();
    const QSizeF size = rightView_->frame().size();
    return QRectF(bounds.right() - size.width(), bounds.y() + std::round((bounds.height() - size.height()) / 2), size.width(),
                  size.height());
}

QRectF TextField::clearButtonRectForBounds(const QRectF& bounds) const
{
    const QSizeF size = clearButton_->frame().size();
    return QRectF(bounds.right() - size.width() - 5, bounds.y() + std::round((bounds.height() - size.height()) / 2),
                  size.width(), size.height());
}

// Takes the border inset first and then gives way to the accessories that are showing, never to
// hidden ones. For a rounded field 200 wide at x 0 with a clear button 19 wide, the left edge is 7
// and the right edge is the smaller of 193 and 200 - 19 - 5 - 3 = 173, which leaves 166 for the
// text.
QRectF TextField::textRectForBounds(const QRectF& bounds) const
{
    const qreal inset = borderStyle_ == TextBorderStyle::None ? 0 : 7;
    qreal left = bounds.left() + inset;
    qreal right = bounds.right() - inset;
    if (leftView_ && !leftView_->isHidden())
        left = std::max(left, leftViewRectForBounds(bounds).right());
    if (clearButton_ && !clearButton_->isHidden())
        right = std::min(right, clearButtonRectForBounds(bounds).left() - 3);
    else if (rightView_ && !rightView_->isHidden())
        right = std::min(right, rightViewRectForBounds(bounds).left());
    // Accessories wider than a narrow field would make the width negative, so it stops at 0.
    return QRectF(left, bounds.top(), std::max<qreal>(0, right - left), bounds.height());
}

QRectF TextField::placeholderRectForBounds(const QRectF& bounds) const
{
    return textRectForBounds(bounds);
}

QRectF TextField::editingRectForBounds(const QRectF& bounds) const
{
    return textRectForBounds(bounds);
}

// Accessories get their frames first, then the editor becomes a strip one line high inside the
// text rectangle, put at the top, centre or bottom. With 44 points of height, a line of 20 and
// Center, the strip starts 12 below the top. Fill gives the editor the whole height instead.
void TextField::layoutSubviews()
{
    const QRectF b = bounds();
    if (leftView_)
        leftView_->setFrame(leftViewRectForBounds(b));
    if (rightView_)
        rightView_->setFrame(rightViewRectForBounds(b));
    clearButton_->setFrame(clearButtonRectForBounds(b));
    const QRectF text = editing_ ? editingRectForBounds(b) : textRectForBounds(b);
    // The height comes from the full-size font_, not from a shrunk one, but is at least what the
    // editor needs. The min below keeps the strip inside a field lower than that.
    const qreal lineHeight = std::max<qreal>(font_.lineHeight() + 2, editor_->minimumSizeHint().height());
    qreal top = text.top();
    qreal height = std::min(text.height(), lineHeight);
    switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Center:
        top = text.top() + (text.height() - height) / 2;
        break;
    case ControlContentVerticalAlignment::Bottom:
        top = text.bottom() - height;
        break;
    case ControlContentVerticalAlignment::Fill:
        height = text.height();
        break;
    case ControlContentVerticalAlignment::Top:
        break;
    }
    proxy_->setGeometry(QRectF(text.left(), std::round(top), text.width(), std::ceil(height)));
    // Widget sizes are whole numbers, so they are rounded up: a width of 166.4 gives 167 rather
    // than losing part of the last column.
    editor_->setFixedSize(int(std::ceil(text.width())), int(std::ceil(height)));
}

void TextField::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    const QRectF b = borderRectForBounds(bounds());
    // The disabled image is used only when one is set; otherwise a disabled field keeps the normal
    // background. Either image replaces the border completely, whatever the border style.
    const Image& image = !isEnabled() && disabledBackground_ ? disabledBackground_ : background_;
    if (image) {
        image.paint(*p, b);
        return;
    }
    p->save();
    switch (borderStyle_) {
    case TextBorderStyle::None:
        break;
    case TextBorderStyle::Line:
        p->setPen(QPen(Qt::black, 1));
        p->setBrush(Qt::NoBrush);
        // A pen one unit wide is centred on its path, so moving the path in by half a unit keeps
        // the whole stroke inside the bounds and on full pixels at scale 1.
        p->drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case TextBorderStyle::Bezel:
        p->fillRect(b, Qt::white);
        p->setPen(QPen(QColor(100, 100, 100), 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));
        p->setPen(QPen(QColor(60, 60, 60), 1));
        p->drawLine(QPointF(b.left(), b.top() + 0.5), QPointF(b.right(), b.top() + 0.5));
        break;
    case TextBorderStyle::RoundedRect: {
        QPainterPath path;
        path.addRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        p->fillPath(path, Qt::white);
        p->setPen(QPen(QColor(150, 150, 150), 1));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
        break;
    }
    }
    p->restore();
}

// Editing ------------------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const
{
    return isEnabled() && window() != nullptr;
}

// Asking again while already first responder succeeds without bothering the delegate. The delegate
// is asked only after the field is known to be enabled and in a window, and its refusal leaves
// everything as it was.
bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(this))
        return false;
    // The hand-off is closed whether or not the base class succeeds, so no return may be put
    // between these two calls.
    Keyboard::shared().beginHandOff();
    const bool became = Responder::becomeFirstResponder();
    Keyboard::shared().endHandOff();
    return became;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(this))
        return false;
    return Responder::resignFirstResponder();
}

// editing_ is set before the font and the accessories are updated, because both read it. Only when
// the field is ready are the keyboard, the delegate, the actions and the observers told, in this
// order. Delegate and actions may delete the field, hence the check of the guarded pointer after
// each of them.
void TextField::didBecomeFirstResponder()
{
    QPointer<TextField> self(this);
    editing_ = true;
    if (clearsOnBeginEditing_)
        editor_->clear();
    updateEditorFont();
    // The scene sends keys to its focus item, and the proxy passes them to the widget that has
    // focus inside it, so both have to be set.
    if (QGraphicsScene* scene = layer()->scene()) {
        scene->setFocusItem(proxy_, Qt::OtherFocusReason);
    }
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->setCursorPosition(int(editor_->text().size()));
    updateAccessoryVisibility();
    Keyboard::shared().inputDidBecomeFirstResponder(this);
    if (auto d = delegate_.lock())
        d->textFieldDidBeginEditing(this);
    if (!self)
        return;
    sendActionsForControlEventsWithEvent(ControlEvent::EditingDidBegin, nullptr);
    if (!self)
        return;
    fnd::NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, this);
}

// Mirrors didBecomeFirstResponder: the state is changed first, then the others are told, with the
// same guard against being deleted on the way.
void TextField::didResignFirstResponder()
{
    QPointer<TextField> self(this);
    editing_ = false;
    // Scene focus is taken away only if this field's proxy still has it. When another input has
    // already taken it, clearing it here would stop the keys from reaching that one.
    if (QGraphicsScene* scene = layer()->scene(); scene && scene->focusItem() == proxy_)
        scene->setFocusItem(nullptr);
    editor_->clearFocus();
    editor_->setCursorPosition(0);
    updateEditorFont();
    updateAccessoryVisibility();
    Keyboard::shared().inputDidResignFirstResponder(this);
    if (auto d = delegate_.lock())
        d->textFieldDidEndEditing(this);
    if (!self)
        return;
    sendActionsForControlEventsWithEvent(ControlEvent::EditingDidEnd, nullptr);
    if (!self)
        return;
    fnd::NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, this);
}

void TextField::didMoveToWindow()
{
    Control::didMoveToWindow();
}

// A change that arrives while the field is not being edited first has to make it first responder,
// and is turned down if that fails. After that the delegate decides; without one every change is
// allowed.
bool TextField::shouldChangeCharacters(const Range& range, const QString& replacement)
{
    if (!editing_ && !becomeFirstResponder())
        return false;
    if (auto d = delegate_.lock())
        return d->textFieldShouldChangeCharactersInRangeReplacementString(this, range, replacement);
    return true;
}

// Runs after the text has changed, so actions and observers already read the new text. The actions
// come first, and if one deletes the field the notification is not posted.
void TextField::textDidChangeByUser()
{
    QPointer<TextField> self(this);
    updateAccessoryVisibility();
    sendActionsForControlEventsWithEvent(ControlEvent::EditingChanged, nullptr);
    if (!self)
        return;
    fnd::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
}

void TextField::escapeKeyPressed()
{
    if (auto d = delegate_.lock())
        d->textFieldEscapeKeyPressed(this);
}

// The delegate's answer is not used here: the actions are sent either way, unless the delegate
// deleted the field.
void TextField::returnKeyPressed()
{
    QPointer<TextField> self(this);
    if (auto d = delegate_.lock())
        d->textFieldShouldReturn(this);
    if (!self)
        return;
    sendActionsForControlEventsWithEvent(ControlEvent::EditingDidEndOnExit, nullptr);
    if (!self)
        return;
    // A field that has an action for "did end on exit" gives the keyboard up.
    if (allControlEvents() & ControlEvent::EditingDidEndOnExit)
        resignFirstResponder();
}

// Clearing the editor from code does not pass through shouldChangeCharacters; the delegate is
// asked by textFieldShouldClear instead. The result is then reported like a change typed by the
// user. The field does not have to be first responder for this.
void TextField::clearButtonTapped()
{
    QPointer<TextField> self(this);
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(this))
        return;
    if (!self)
        return;
    editor_->clear();
    updateAccessoryVisibility();
    textDidChangeByUser();
}

void TextField::touchesEndedWithEvent(const TouchSet& touches, Event* event)
{
    // Worked out before the base class handles the touch, since the actions it may run could move
    // or delete the field. A finger lifted outside does not start editing.
    const bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    QPointer<TextField> self(this);
    Control::touchesEndedWithEvent(touches, event);
    if (self && inside && isEnabled() && !isFirstResponder())
        becomeFirstResponder();
}

} // namespace ui
