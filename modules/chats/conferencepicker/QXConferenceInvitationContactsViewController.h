#pragma once

#include "shell/QXModuleTableViewController.h"

#include "platform/foundation/Observable.h"
#include "platform/ui/IndexPath.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QXContactDataModel;
class QXContactsContactTableViewCell;
namespace ui {
class BarButtonItem;
class NavigationBar;
}

// The modal screen on which the user picks the people of a conference: the members of a new
// one, or more people to invite into an existing one. Section 0 shows the present members,
// section 1 the people added on this visit, sections 2 and on the other contacts, cut by the
// first character of their names. A tap moves a contact into the added section and back. The
// choice takes effect once the screen has gone: a new conference is created, or each added
// person gets an invitation of their own.
class QXConferenceInvitationContactsViewController : public QXModuleTableViewController {
public:
    static inline const QString kClassName = QStringLiteral("QXConferenceInvitationContactsViewController");
    static inline const QString kCellIdentifier = QStringLiteral("ConferenceContactCell");

    enum ActionOnClose { ActionNothing = 0, ActionCreateConference = 1, ActionInviteToConference = 2 };
    static constexpr qsizetype kMembersSection = 0;
    static constexpr qsizetype kAddedSection = 1;
    static constexpr qsizetype kFirstContactSection = 2;
    using Contact = std::shared_ptr<QXContactDataModel>;
    using Contacts = std::vector<Contact>;

    // An empty id picks the members of a new conference.
    static std::shared_ptr<QXConferenceInvitationContactsViewController> initWithConferenceIdContext(
        const QString& conferenceId, std::shared_ptr<QXContextMutable> context);
    QXConferenceInvitationContactsViewController(const QString& conferenceId, std::shared_ptr<QXContextMutable> context);
    ~QXConferenceInvitationContactsViewController() override;
    QString className() const override { return kClassName; }

    QString conferenceId() const { return conferenceId_; }
    bool isNewConference() const { return conferenceId_.isEmpty(); }
    int actionOnClose() const { return actionOnClose_; }
    void setActionOnClose(int action) { actionOnClose_ = action; }

    // ---- People ----
    const Contacts& contacts() const { return contacts_; }
    void setContacts(const Contacts& contacts);
    const std::vector<Contacts>& contactSections() const { return contactSections_; }
    // The present members, ascending.
    QList<qint64> interlocutors() const;
    // In the order they were added.
    QList<qint64> addedInterlocutors() const { return added_; }
    // Answers the number's index among the added ones.
    qsizetype addInterlocutor(qint64 number);
    // Answers the number taken out; none for an index out of range.
    std::optional<qint64> removeAddedInterlocutorAtIndex(qsizetype index);
    // Puts the contact back into the section it was taken from and answers its row there; an
    // invalid path when it has no place left to go back to.
    ui::IndexPath restoreContact(qint64 number);
    void reloadContacts();

    // ---- Bar ----
    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    std::shared_ptr<ui::BarButtonItem> cancelItem() const { return cancelItem_; }
    std::shared_ptr<ui::BarButtonItem> doneItem() const { return doneItem_; }
    void setBarButtonItemEnabled(const std::shared_ptr<ui::BarButtonItem>& item, bool enabled);
    void donePressed();
    void cancelPressed();

    // ---- View controller ----
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // ---- Table ----
    qsizetype numberOfSectionsInTableView(ui::TableView* tableView) override;
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    QString tableViewTitleForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    ui::View* tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

    // The row's contact in a contact section; none elsewhere.
    Contact contactAtIndexPath(const ui::IndexPath& indexPath) const;
    // Said when a greyed contact is tapped: why it cannot be invited.
    static QString notAcquaintedMessage(const QString& shownName);

private:
    void conferencesDidChange();
    void updateDoneButton();
    void runActionOnClose();
    void configureCellWithUin(QXContactsContactTableViewCell* cell, qint64 number);
    void configureCellWithContact(QXContactsContactTableViewCell* cell, const Contact& contact);
    // Selection styles and name colour (and the text label's too, with `textLabel`) for a contact
    // with or without mutual acquaintance.
    static void configureAcquaintance(QXContactsContactTableViewCell& cell, bool acquainted, bool textLabel);
    // The row follows its contact's acquaintance, which a reconnection takes away with the
    // statuses and gives back with them: a picker opened meanwhile is grey only until then.
    static void followAcquaintance(QXContactsContactTableViewCell& cell, const Contact& contact, bool textLabel);
    Contact contactWithUin(qint64 number) const;

    QString conferenceId_;
    QList<qint64> added_;
    Contacts contacts_;
    std::vector<Contacts> contactSections_;
    QHash<QString, ui::IndexPath> rememberedPlaces_;
    int actionOnClose_ = ActionNothing;
    ui::NavigationBar* navigationBar_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> cancelItem_;
    std::shared_ptr<ui::BarButtonItem> doneItem_;
    fnd::Observation conferencesObservation_;
};
