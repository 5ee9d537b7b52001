/*
 * Declares the screen that gathers a new status, description and avatar in its own fields while
 * the user edits. It is its own data source and delegate for the history table, the description
 * field and the pushed status list, so taps, typing and picks all come back to this one object.
 * The picked status is reported by the list just before that list pops itself, so it arrives while
 * the list is still on the navigation stack. Views can be loaded and dropped again within the life
 * of the controller, while the chosen code, the history rows and the observations are plain
 * members that outlast them.
 */
#pragma once

#include "modules/contacts/status/QXStatusSelectionViewControllerDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "shell/QXViewControllerExtended.h"

#include <QStringList>

#include <memory>
#include <vector>

// Forward declarations are enough here because the header holds these types through pointers
// alone. Code that calls into them has to include their full headers.
class QXClient;
class QXContextMutable;
class QXProfile;
namespace ui {
class Button;
class Label;
class ScrollView;
class TableView;
class TextField;
}

// The own-status screen ("Mój profil"): the own avatar, name and number, the status to set,
// the description with the recent ones below, and "Ustaw" to apply them. Nothing is sent
// while the user edits; until the user starts a choice, changes of the profile made elsewhere
// are followed.
class QXMyStatusViewController : public QXViewControllerExtended,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextFieldDelegate,
                                 public QXStatusSelectionViewControllerDelegate {
public:
    // Public, so code outside the class can use the same limit as the description field instead of
    // repeating the number.
    static constexpr int kMaxDescriptionLength = 280;
    static constexpr int kStatusIconTag = 1234;
    static constexpr int kStatusLabelTag = 1235;

    // The only way to make the screen; null without a context.
    static std::shared_ptr<QXMyStatusViewController> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    ~QXMyStatusViewController() override;

    // View pointers are worth using only between this call and viewDidUnload. Anything that must
    // survive an unload belongs in the non-view members.
    void loadView() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    qint32 freshStatusCode() const { return freshStatusCode_; }
    void setFreshStatusCode(qint32 code);
    bool shouldApplyObservedStatusAndDescription() const { return shouldApplyObservedStatusAndDescription_; }
    // Returns a reference to the member, not a copy: it follows later changes of the rows and must
    // not be kept beyond the life of the screen.
    const QStringList& historyRows() const { return statusDescriptionHistoryTableViewDataSourceArray_; }

    void statusChangeButtonPressed();
    void setButtonPressed();
    void closeButtonPressed();
    void avatarButtonPressed();
    void reloadStatusHistoryTableViewData();
    void setAvatarImageAnimated(const ui::Image& image, bool animated);

    ui::ScrollView* containerScrollView() const { return containerScrollView_; }
    ui::Button* avatarButton() const { return avatarButton_; }
    ui::Label* profileNameLabel() const { return profileNameLabel_; }
    ui::Button* statusChangeButton() const { return statusChangeButton_; }
    ui::TextField* statusDescriptionTextField() const { return statusDescriptionTextField_; }
    ui::TableView* statusDescriptionHistoryTableView() const { return statusDescriptionHistoryTableView_; }
    ui::Button* setButton() const { return setButton_; }

    // ---- The delegates' sides ----
    void statusSelectionViewControllerPickedStatusCode(QXStatusSelectionViewController*, qint32 code) override;
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView*) override;
    // Gets the range and the replacement but not the finished text, so the resulting length has to
    // be worked out: current length, minus the length of the range, plus the length of the
    // replacement.
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override;
    bool textFieldShouldEndEditing(ui::TextField* field) override;
    bool textFieldShouldReturn(ui::TextField* field) override;
    void picturePickerPickedImage(QXPicturePicker*, const ui::Image& image) override;
    // Deliberately empty: a request to remove the picture changes nothing on this screen.
    void picturePickerRemoveImage(QXPicturePicker*) override {}

    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);

private:
    // Private, so outside code has to go through initWithContext and gets the screen in a
    // shared_ptr. std::make_shared cannot reach this constructor from outside the class either.
    explicit QXMyStatusViewController(const std::shared_ptr<QXContextMutable>& context);
    void start();
    void observeProfile();
    void observeAvatarManager();
    void avatarNotification(const fnd::Notification& notification);
    bool isOnScreen() const;
    QString ownNumber() const;
    qint64 ownUserId() const;
    ui::Image ownAvatarOrPlaceholder() const;
    ui::TextField* makeDescriptionField();
    void pickHistoryRow(ui::TableView* tableView, const ui::IndexPath& indexPath);

    // Weak, so an open screen does not keep the context alive. Each use has to lock it and cope
    // with null.
    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXProfile> profile_;
    std::shared_ptr<QXClient> client_;
    // The status list keeps its own current code, also starting at 0, so this value has to be
    // handed over with setSelectedStatusCode for the right row to be ticked.
    qint32 freshStatusCode_ = 0;
    bool shouldApplyObservedStatusAndDescription_ = true;
    QStringList statusDescriptionHistoryTableViewDataSourceArray_;
    // Declared after profile_ and client_ on purpose worth keeping: members are destroyed in
    // reverse order, so the observations and the keyboard watcher end before this screen lets go
    // of the objects above them.
    std::vector<fnd::Observation> profileObservations_;
    std::vector<fnd::ObserverRegistration> avatarObservations_;
    ui::KeyboardObservation keyboard_;
    ui::Image uploadingAvatar_;

    // Plain pointers that start as null, so the public getters return null until the views have
    // been made.
    ui::ScrollView* containerScrollView_ = nullptr;
    ui::Button* avatarButton_ = nullptr;
    ui::Label* profileNameLabel_ = nullptr;
    ui::Button* statusChangeButton_ = nullptr;
    ui::TextField* statusDescriptionTextField_ = nullptr;
    ui::TableView* statusDescriptionHistoryTableView_ = nullptr;
    ui::Button* setButton_ = nullptr;
};
