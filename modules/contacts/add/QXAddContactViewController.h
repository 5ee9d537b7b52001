#pragma once

#include "modules/contacts/add/QXAddContactDetailsViewControllerDelegate.h"
#include "modules/contacts/add/QXAddContactViewControllerDelegate.h"
#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

class QXContextMutable;
class QXLoadingView;

namespace ui {
class BarButtonItem;
class TextField;
class View;
} // namespace ui

// The first step of adding a person by QX number: the user types a number, the screen refuses
// one already on the list, looks the number up in the public directory and pushes the details
// form with what the directory knows (or with the number alone). The form does the adding.
class QXAddContactViewController : public ui::ViewController,
                                   public ui::TextFieldDelegate,
                                   public QXAddContactDetailsViewControllerDelegate,
                                   public QXAPIDataRequestDelegate {
public:
    // Entries longer than this take no further insertions (replacements still apply).
    static constexpr qsizetype kMaxTypedLength = 10;

    static std::shared_ptr<QXAddContactViewController> initWithContext(std::shared_ptr<QXContextMutable> context);
    static std::shared_ptr<QXAddContactViewController> initWithContextAndUin(std::shared_ptr<QXContextMutable> context,
                                                                             std::optional<qint64> uin);
    ~QXAddContactViewController() override;

    // Presents the screen in a navigation controller of its own over `presenter`.
    void presentModallyOn(ui::ViewController* presenter);

    std::shared_ptr<QXAddContactViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXAddContactViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::optional<qint64> uin() const { return uin_; }

    // Checks the entered number and starts its lookup ("Szukaj").
    void searchAction();
    // The lookup starts by itself once the screen has appeared (an outside link's screen).
    void setSearchesWhenShown(bool searches) { searchesWhenShown_ = searches; }
    void cancelAction();
    // Pushes the details form for the person (or one made from the entered number).
    void continueAddingWithUserAPIContactData(const std::optional<QXPubDirAPIContact>& person);

    ui::TextField* qxNumberField() const { return qxNumberField_; }
    const std::shared_ptr<ui::BarButtonItem>& searchItem() const { return searchItem_; }
    QXLoadingView* loadingView();
    bool isLookupRunning() const { return qxNumberFieldIgnoringKeyboard_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override;
    bool textFieldShouldClear(ui::TextField* field) override;

    void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* controller) override;
    void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* controller) override;

    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;

private:
    QXAddContactViewController(std::shared_ptr<QXContextMutable> context, std::optional<qint64> uin);
    std::shared_ptr<QXAddContactViewController> self();
    void showLoadingViewAnimated(bool animated);
    void hideLoadingViewAnimated(bool animated);
    void getPublicDirectoryDataForQXNumber(const QString& number);
    void setSearchEnabled(bool enabled);

    std::weak_ptr<QXContextMutable> context_;
    std::optional<qint64> uin_;
    std::weak_ptr<QXAddContactViewControllerDelegate> delegate_;
    ui::TextField* qxNumberField_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> searchItem_;
    ui::View* textFieldContainerView_ = nullptr;
    QXLoadingView* loadingView_ = nullptr;
    bool qxNumberFieldIgnoringKeyboard_ = false;
    bool searchesWhenShown_ = false;
    std::uint32_t lookupRequestId_ = 0;
};
