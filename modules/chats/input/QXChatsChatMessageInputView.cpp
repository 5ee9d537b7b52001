/*
 * Builds the chat input bar for a given width and keeps its colours in step with the theme. The
 * constructor sizes the buttons from their images, fits the field between them and leaves later
 * width changes to the autoresizing masks. A theme change calls updateTheme(), which fetches
 * colours and images again. The theme manager may be absent, so each use of it is checked first.
 */
#include "modules/chats/input/QXChatsChatMessageInputView.h"

#include "modules/chats/input/QXTextInputFadeView.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QPointer>

#include <cmath>

namespace {

constexpr qreal kFieldHeight = 34;
constexpr qreal kButtonTop = 8;
constexpr qreal kFieldInnerMargin = 4;

// A button as large as its normal image.
ui::Button* imageButton(const QString& normal, const QString& highlighted)
{
    // Only the normal image sets the size; the highlighted one has no influence on the frame.
    const ui::Image image = ui::Image::imageNamed(normal);
    auto* button = new ui::Button(ui::ButtonType::Custom);
    button->setImageForState(image, ui::ControlStateFlag::Normal);
    button->setImageForState(ui::Image::imageNamed(highlighted), ui::ControlStateFlag::Highlighted);
    button->setFrame(QRectF(QPointF(), image.size()));
    return button;
}

} // namespace

QXChatsChatMessageInputView::QXChatsChatMessageInputView(qreal width) : ui::View(QRectF(0, 0, width, kHeight))
{
    const std::shared_ptr<QXThemeManager> manager = themeManager();
    if (manager)
        setBackgroundColor(manager->colorNamed(kQXThemeChatBackgroundColor));
    setOpaque(false);
    setContentMode(ui::ContentMode::Redraw);

    textField_ = new ui::TextField();
    textField_->setFont(ui::Font::systemFontOfSize(14));
    textField_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    textField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    textField_->setReturnKeyType(ui::ReturnKeyType::Send);
    textField_->setAutocorrectionType(ui::TextAutocorrectionType::Yes);
    textField_->setClearButtonMode(ui::TextFieldViewMode::Never);
    applyFieldBackground();
    if (manager)
        textField_->setTextColor(manager->colorNamed(kQXThemeChatMessageInputTextColor));

    leftButton_ = imageButton(QStringLiteral("chat_options_unselected.png"), QStringLiteral("chat_options_selected.png"));
    leftButton_->setFrame(QRectF(QPointF(2, kButtonTop), leftButton_->frame().size()));
    leftButton_->setAutoresizingMask(FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);

    rightButton_ = imageButton(QStringLiteral("chat_send_unselected.png"), QStringLiteral("chat_send_selected.png"));
    const QSizeF rightSize = rightButton_->frame().size();
    // The button ends 4 short of the right edge. The flexible left margin keeps that distance when
    // the bar grows wider.
    rightButton_->setFrame(QRectF(QPointF(width - (rightSize.width() + 4), kButtonTop), rightSize));
    rightButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin);

    const qreal leftWidth = leftButton_->frame().width();
    // Needs both button sizes, so it comes after them. With width 320, left image 30 and right
    // image 50, the field starts at 40 and is 220 wide. It ends at 260, leaving 8 after the left
    // button and 6 before the right one at 266. Vertically, (46 - 34) / 2 puts it at 6.
    textField_->setFrame(QRectF(leftWidth + 10, std::round((kHeight - kFieldHeight) / 2), width - 12 - (leftWidth + rightSize.width() + 8),
                                kFieldHeight));

    addSubview(textField_);
    addSubview(leftButton_);
    addSubview(rightButton_);

    // The negative y places the band directly above the bar, outside its bounds, where it covers
    // the last 6 units of the messages.
    auto* fade = new QXTextInputFadeView(QRectF(0, -kFadeHeight, width, kFadeHeight));
    fade->setBackgroundColor(ui::Color::clearColor());
    fade->setOpaque(false);
    fade->setAutoresizingMask(FlexibleWidth);
    setShadow(fade);

    // The guarded pointer turns null when the view is destroyed, so a late theme notice does
    // nothing instead of reaching a dead view.
    QPointer<QXChatsChatMessageInputView> self(this);
    themeObserver_.observe(manager, [self] {
        if (self)
            self->updateTheme();
    });
}

QXChatsChatMessageInputView::~QXChatsChatMessageInputView() = default;

void QXChatsChatMessageInputView::setShadow(QXTextInputFadeView* shadow)
{
    // The helper works on a plain View pointer while shadow_ has the derived type, so the old band
    // goes in through a local and the member is set afterwards.
    View* slot = shadow_;
    replaceOwnedSubview(slot, shadow);
    shadow_ = shadow;
}

std::shared_ptr<QXThemeManager> QXChatsChatMessageInputView::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

void QXChatsChatMessageInputView::updateTheme()
{
    const std::shared_ptr<QXThemeManager> manager = themeManager();
    if (!manager)
        return;
    setBackgroundColor(manager->colorNamed(kQXThemeChatBackgroundColor));
    applyFieldBackground();
    textField_->setTextColor(manager->colorNamed(kQXThemeChatMessageInputTextColor));
    // The band reads the theme colour while drawing, so a redraw is enough to recolour it. It may
    // be null after setShadow(nullptr).
    if (shadow_)
        shadow_->setNeedsDisplay();
}

void QXChatsChatMessageInputView::applyFieldBackground()
{
    // Caps of 4 keep the image's left and top borders unstretched at any field size. Without a
    // manager the image is skipped, but the text margins below are still set.
    if (const std::shared_ptr<QXThemeManager> manager = themeManager())
        textField_->setBackground(manager->imageNamed(kQXThemeChatMessageInputTextFieldBackgroundImage).stretchableImageWithLeftCapWidthTopCapHeight(4, 4));
    // Fresh margin views each time: the field owns them and a theme change may come at any time.
    textField_->setLeftView(new ui::View(QRectF(0, 0, kFieldInnerMargin, 1)));
    textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    textField_->setRightView(new ui::View(QRectF(0, 0, kFieldInnerMargin, 1)));
    textField_->setRightViewMode(ui::TextFieldViewMode::Always);
}
