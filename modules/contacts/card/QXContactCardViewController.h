#pragma once

#include "modules/contacts/card/QXContactCardViewControllerDelegate.h"
#include "modules/contacts/card/QXContactNeighbours.h"
#include "modules/contacts/list/QXStatusView.h"
#include "modules/contacts/list/QXStatusViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/ViewController.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <utility>

class QXContactDataModel;
class QXContextMutable;
namespace ui {
class BarButtonItem;
class Button;
class TableView;
class TextField;
} // namespace ui

// The modal screen of one stored contact: its status header, a bar of chat, phone, game and
// archive buttons, its data rows and the "ignored" (blocked) switch. Edit mode turns the data
// rows into fields, enables the switch and offers deletion. The contact changes only through
// operations the contacts manager performs; blocking and deletion are announced to the IM
// server.
class QXContactCardViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextFieldDelegate,
                                    public ui::AlertViewDelegate,
                                    public ui::ActionSheetDelegate,
                                    public QXStatusViewDelegate,
                                    public QXInvitationsAPIDelegate {
public:
    // One row of the card: a data row (value, icon key, type 0–5, keyboard, cell key) or the
    // switch row (label, switch state, cell key "30").
    struct Row {
        QString value;
        QString image;
        int type = 0;
        ui::KeyboardType keyboardType = ui::KeyboardType::Default;
        QString cellKey;
        ui::TextAutocapitalizationType autocapitalizationType = ui::TextAutocapitalizationType::None;
        ui::TextAutocorrectionType autocorrectionType = ui::TextAutocorrectionType::No;
        QString label;
        bool switchOn = false;
    };
    enum ReturnType { ReturnNothing = 0, ReturnOpenChat = 1, ReturnContinueGame = 3 };
    enum ButtonTag { ChatButtonTag = 100, PhoneButtonTag = 101, GameButtonTag = 102, ArchiveButtonTag = 103 };
    enum SheetTag { WithdrawSheetTag = 1, GameSheetTag = 2, LinksSheetTag = 3 };

    static std::shared_ptr<QXContactCardViewController> initWithContextContact(
        const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXContactDataModel>& contact);
    ~QXContactCardViewController() override;

    // Wraps the card in a navigation controller with the black bar and presents it, animated.
    void presentModallyOn(ui::ViewController* presenter);

    const std::shared_ptr<QXContactDataModel>& contact() const { return contact_; }
    std::shared_ptr<QXContactCardViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXContactCardViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool hasChatsModuleParent() const { return chatsModuleParent_; }
    void setChatsModuleParent(bool parent) { chatsModuleParent_ = parent; }
    int returnType() const { return returnType_; }
    bool editModeEnabled() const { return editModeEnabled_; }
    const std::array<Row, 7>& contactDataArray() const { return contactDataArray_; }
    const QHash<QString, QVariant>& textFieldsDictionary() const { return textFieldsDictionary_; }
    QString invitationToCancel() const { return invitationToCancel_; }
    const QList<QUrl>& urlsArray() const { return urlsArray_; }
    ui::TableView* tableView() const { return tableView_; }
    QXStatusView* statusView() const { return statusView_; }
    // Chat, phone, game and archive, in this order (null before the view is built).
    ui::Button* buttonAt(int index) const { return buttons_[std::size_t(index)]; }
    // The data field of a row of section 2 as shown now (null when not on screen).
    ui::TextField* dataFieldAtRow(int row) const;

    // ---- Actions ----
    void editAction();
    void endEditingMode();
    void doneAction();
    void cancelEditingAction();
    void closeAction();
    void deleteAction();
    void chatAction();
    void phoneAction();
    void gameAction();
    void archiveAction();
    void updateSwypeButtonsEnabledStates();
    // What a button of the bar that is off would do and why it is off (title and message of
    // the hint a tap on it shows); no message while the button works.
    std::pair<QString, QString> disabledButtonHint(int index) const;
    void showDisabledButtonHint(int index);
    // Asks the controller's parent, else its presenter, to dismiss its modal screen.
    void dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated);

    // ---- Screen ----
    void loadView() override;
    void viewDidUnload() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // ---- Table ----
    qsizetype numberOfSectionsInTableView(ui::TableView*) override { return 5; }
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

    // ---- Fields ----
    bool textFieldShouldBeginEditing(ui::TextField* field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override;
    bool textFieldShouldReturn(ui::TextField* field) override;

    // ---- Alerts and sheets ----
    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;

    // ---- Status header ----
    void statusViewTapped(QXStatusView* view) override;
    void statusViewUpdatedSizeTo(QXStatusView* view, const QSizeF& size) override;

    // ---- Invitations ----
    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameFinishedWithError(const QString& error) override;
    void inviteToGameAlreadySend() override;
    void inviteStatusChangedSuccessfully() override;
    void inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString& error, const QVariant& code,
                                                                 int responseCode) override;

private:
    QXContactCardViewController(const std::shared_ptr<QXContextMutable>& context,
                                std::shared_ptr<QXContactDataModel> contact);
    std::shared_ptr<QXContactCardViewController> self();
    void buildContactDataArray();
    void fillTextFieldsDictionary();
    // The data rows shown in view mode (the number row and every filled row), as indexes 0–5.
    QList<int> filledRows() const;
    int dataRowForTableRow(int tableRow) const;
    bool isOwn() const;
    static bool canDial();
    void refreshButtonsForLiveChange();
    static void setButtonEnabled(ui::Button* button, bool enabled);
    void setBarItems(bool editing);
    void showAlert(const QString& message);
    void openRowValue(const Row& row);
    void reloadNumberRowAndSwitch();
    void updateRowsForEditMode(bool editing);
    std::shared_ptr<QXContactInvitations> invitations();
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);

    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXContactDataModel> contact_;
    std::weak_ptr<QXContactCardViewControllerDelegate> delegate_;
    bool chatsModuleParent_ = false;
    int returnType_ = ReturnNothing;
    bool editModeEnabled_ = false;
    std::array<Row, 7> contactDataArray_;
    QHash<QString, QVariant> textFieldsDictionary_;
    std::array<QPointer<ui::Button>, 4> buttons_;
    QPointer<ui::TextField> firstResponder_;
    std::shared_ptr<QXContactInvitations> invitationsAPI_;
    QString invitationToCancel_;
    QList<QUrl> urlsArray_;
    QPointer<ui::TableView> tableView_;
    QPointer<QXStatusView> statusView_;
    QPointer<ui::View> buttonBar_;
    std::shared_ptr<ui::BarButtonItem> editItem_, doneItem_, closeItem_, cancelItem_;
    std::vector<fnd::Observation> observations_;
    ui::KeyboardObservation keyboardObservation_;
};
