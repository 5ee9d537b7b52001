/*
 * Gives the zoomable picture screen a toolbar for refusing or accepting the picture, and reports
 * the answer to a weakly held delegate. makeToolbarItems has to run before either press method,
 * because both use the buttons it stores. The enabled state of those buttons serves as the record
 * that an answer was given: the first press turns both off, so one showing yields one answer.
 * Accepting is reported after a short delay, cancelling at once.
 */
#include "shell/QXPicturePickerPreviewViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

#include <chrono>

// Builds cancel, title and accept, with flexible spaces between them that keep the title in the
// middle. The title must stay at index 2, where acceptButtonPressed swaps it for the spinner.
std::vector<std::shared_ptr<ui::BarButtonItem>> QXPicturePickerPreviewViewController::makeToolbarItems(ui::View* root)
{
    auto* title = new ui::Label(QRectF(0, 0, 150, 40));
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextColor(ui::Color::lightGrayColor());
    title->setShadowColor(ui::Color::blackColor());
    title->setShadowOffset(QSizeF(0, -1));
    title->setFont(ui::Font::boldSystemFontOfSize(12));
    title->setNumberOfLines(2);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText(fnd::localizedString(QStringLiteral("Wybrany obrazek")));

    cancelBarButton_ = std::make_shared<ui::BarButtonItem>(fnd::localizedString(QStringLiteral("Anuluj")),
                                                           ui::BarButtonItem::Style::Bordered, ui::Target(root),
                                                           [this](ui::BarButtonItem*) { cancelButtonPressed(); });
    acceptBarButton_ = std::make_shared<ui::BarButtonItem>(fnd::localizedString(QStringLiteral("Wyślij")),
                                                           ui::BarButtonItem::Style::Done, ui::Target(root),
                                                           [this](ui::BarButtonItem*) { acceptButtonPressed(); });
    const auto space = [] {
        return std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, ui::Target(), nullptr);
    };
    return {cancelBarButton_, space(), std::make_shared<ui::BarButtonItem>(title), space(), acceptBarButton_};
}

bool QXPicturePickerPreviewViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

// The enabled check also covers direct calls, so a second press, or a cancel after an accept, does
// nothing.
void QXPicturePickerPreviewViewController::cancelButtonPressed()
{
    if (!cancelBarButton_->isEnabled())
        return;
    cancelBarButton_->setEnabled(false);
    acceptBarButton_->setEnabled(false);
    if (const auto delegate = delegate_.lock())
        delegate->picturePickerPreviewViewControllerDidCancel(this);
}

void QXPicturePickerPreviewViewController::acceptButtonPressed()
{
    if (!acceptBarButton_->isEnabled())
        return;
    cancelBarButton_->setEnabled(false);
    acceptBarButton_->setEnabled(false);
    auto items = toolBarView()->items();
    // Replaces the title, the third of the five items. The size check guards the index should the
    // toolbar hold fewer items.
    if (items.size() > 2) {
        auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
        spinner->startAnimating();
        items[2] = std::make_shared<ui::BarButtonItem>(spinner);
        toolBarView()->setItems(items);
    }
    // The spinner shows before the (slow) delivery starts.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    fnd::dispatchAfter(std::chrono::milliseconds(100), [weakSelf] {
        // Casting a null pointer stays null, so a screen that closed during the delay delivers
        // nothing. Otherwise this strong reference keeps the screen alive while the delegate
        // dismisses it.
        const auto self = std::static_pointer_cast<QXPicturePickerPreviewViewController>(weakSelf.lock());
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->picturePickerPreviewViewControllerDidAcceptImage(self.get(), self->previewImage());
        ui::Application::sharedApplication().setStatusBarStyleAnimated(ui::StatusBarStyle::BlackOpaque, true);
    });
}
