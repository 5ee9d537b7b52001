#pragma once

#include "modules/contacts/add/QXAddContactDetailsViewControllerDelegate.h"
#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

#include <QUrl>

#include <memory>

class QXAvatarImageView;
class QXContextMutable;
class QXImageFetcherInterface;

namespace ui {
class Label;
class ScrollView;
class TextField;
class View;
} // namespace ui

// The form on which a directory person becomes a contact: a header with the person's avatar
// and name, then six fields (number, shown name, mobile, landline, e-mail, web address) filled
// from the person; every field but the number can be changed before "Dodaj" adds the contact.
// Nothing is stored before "Dodaj".
class QXAddContactDetailsViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static std::shared_ptr<QXAddContactDetailsViewController> initWithContextAndAdditionalContactData(
        std::shared_ptr<QXContextMutable> context, const QXPubDirAPIContact& person);
    ~QXAddContactDetailsViewController() override;

    // Presents the form in a navigation controller of its own over `presenter`.
    void presentModallyOn(ui::ViewController* presenter);

    std::shared_ptr<QXAddContactDetailsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXAddContactDetailsViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const QXPubDirAPIContact& pubDirAPIContact() const { return pubDirAPIContact_; }

    // The picture fetcher the forms show avatars from (made from the kit's maker on first use).
    static std::shared_ptr<QXImageFetcherInterface> imageFetcher();
    static void setImageFetcher(std::shared_ptr<QXImageFetcherInterface> fetcher);
    // The person's avatar address at 40 × 40 points (empty without a number or a server).
    QUrl avatarURL() const;

    // "Dodaj" and "Anuluj".
    void addAction();
    void cancelAction();

    ui::TextField* qxNumberTextField() const { return qxNumberTextField_; }
    ui::TextField* showNameField() const { return showNameField_; }
    ui::TextField* mobilePhoneTextField() const { return mobilePhoneTextField_; }
    ui::TextField* homePhoneTextField() const { return homePhoneTextField_; }
    ui::TextField* emailTextField() const { return emailTextField_; }
    ui::TextField* wwwTextField() const { return wwwTextField_; }
    ui::Label* showNameLabel() const { return showNameLabel_; }
    QXAvatarImageView* avatarImageView() const { return avatarImageView_; }
    ui::ScrollView* innerScrollView() const { return innerScrollView_; }
    ui::TextField* editingTextField() const { return editingTextField_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    bool textFieldShouldBeginEditing(ui::TextField* field) override;

private:
    QXAddContactDetailsViewController(std::shared_ptr<QXContextMutable> context, QXPubDirAPIContact person);
    std::shared_ptr<QXAddContactDetailsViewController> self();
    void registerForKeyboardNotifications();
    void unregisterForKeyboardNotifications();
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    void imageDownloaded(const fnd::Notification& notification);
    ui::TextField* addRow(ui::View* panel, int row, const QString& iconKey, qreal left, qreal width, const QString& text);

    std::weak_ptr<QXContextMutable> context_;
    QXPubDirAPIContact pubDirAPIContact_;
    std::weak_ptr<QXAddContactDetailsViewControllerDelegate> delegate_;
    ui::ScrollView* innerScrollView_ = nullptr;
    ui::View* showNameFieldContainerView_ = nullptr;
    QXAvatarImageView* avatarImageView_ = nullptr;
    ui::Label* showNameLabel_ = nullptr;
    ui::TextField* qxNumberTextField_ = nullptr;
    ui::TextField* showNameField_ = nullptr;
    ui::TextField* mobilePhoneTextField_ = nullptr;
    ui::TextField* homePhoneTextField_ = nullptr;
    ui::TextField* emailTextField_ = nullptr;
    ui::TextField* wwwTextField_ = nullptr;
    ui::TextField* editingTextField_ = nullptr;
    ui::KeyboardObservation keyboardObservation_;
    fnd::ObserverRegistration imageDownloadedObservation_;
    std::shared_ptr<QXImageFetcherInterface> fetcher_;
};
