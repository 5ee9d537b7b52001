#pragma once

#include "shell/QXModuleTableViewController.h"
#include "shell/webapps/QXNotificationRecipientsPicker.h"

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
} // namespace ui

// The modal screen on which the user chooses who gets a web app's notification when the page
// named nobody. Section 0 holds the chosen recipients, sections 1 and on the other contacts,
// cut by the first character of their names; a tap moves a contact up and back. "Gotowe" sends
// the notification and tells the page whether the service took it, "Anuluj" tells it nothing
// was sent. The page's call is answered once, through the function the bridge hands in.
class QXExternalAppsNotificationContactsViewController : public QXModuleTableViewController {
public:
    static inline const QString kClassName = QStringLiteral("QXExternalAppsNotificationContactsViewController");
    static inline const QString kCellIdentifier = QStringLiteral("ContactCell");

    static constexpr qsizetype kReceiversSection = 0;
    static constexpr qsizetype kFirstContactSection = 1;
    static constexpr qint32 kStatusSent = 0;
    static constexpr qint32 kStatusNotSent = 1;
    using Contact = std::shared_ptr<QXContactDataModel>;
    using Contacts = std::vector<Contact>;
    using Respond = QXNotificationRecipientsPicker::Respond;

    // initWithContext:andMessage:andClientId:andLimit:andURI: with the bridge's answer to the
    // page's call. A limit of none: no limit.
    static std::shared_ptr<QXExternalAppsNotificationContactsViewController> initWithContextAndMessageAndClientIdAndLimitAndURI(
        std::shared_ptr<QXContextMutable> context, const QString& message, const QString& clientId,
        std::optional<qint64> limit, const QString& uri, Respond respond);
    // Makes the screen for the shell's notification prompts.
    static void registerRecipientsPicker();

    QXExternalAppsNotificationContactsViewController(std::shared_ptr<QXContextMutable> context, const QString& message,
                                                     const QString& clientId, std::optional<qint64> limit, const QString& uri,
                                                     Respond respond);
    ~QXExternalAppsNotificationContactsViewController() override;
    QString className() const override { return kClassName; }

    const QString& message() const { return message_; }
    const QString& clientId() const { return clientId_; }
    std::optional<qint64> limit() const { return limit_; }
    const QString& uri() const { return uri_; }

    // ---- Recipients and contacts ----
    // The chosen numbers in the order they were chosen, which is the order of section 0 and of
    // the notification's recipients.
    QList<qint64> receivers() const { return receivers_; }
    // The contacts not chosen, in the order of the sections.
    Contacts contacts() const;
    const std::vector<Contacts>& sections() const { return sections_; }
    // Answers the number's row in section 0.
    qsizetype addInterlocutor(qint64 number);
    // Answers the number taken out; none for a row out of range.
    std::optional<qint64> removeInterlocutorAtIndex(qsizetype row);
    // Puts the contact back into the section it was taken from, in sorted place, and answers its
    // row there; an invalid path when its place went with sections cut since.
    ui::IndexPath restoreContact(const Contact& contact);
    void reloadContacts();
    // The row's contact in a contact section; none elsewhere.
    Contact contactAtIndexPath(const ui::IndexPath& indexPath) const;

    // ---- Bar ----
    ui::NavigationBar* navigationBar() const { return bar_; }
    std::shared_ptr<ui::BarButtonItem> cancelItem() const { return cancelItem_; }
    std::shared_ptr<ui::BarButtonItem> doneItem() const { return doneItem_; }
    void setBarButtonItemEnabled(const std::shared_ptr<ui::BarButtonItem>& item, bool enabled);
    void donePressed();
    void cancelPressed();
    // Whether the page's call has been answered or a "Gotowe" is on its way to answer it.
    bool isFinished() const { return finished_; }

    // ---- View controller ----
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // ---- Table ----
    qsizetype numberOfSectionsInTableView(ui::TableView* tableView) override;
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    QString tableViewTitleForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    ui::View* tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

    void configureCellWithUin(QXContactsContactTableViewCell* cell, qint64 number);
    void configureCellWithContact(QXContactsContactTableViewCell* cell, const Contact& contact);

private:
    void updateDoneButton();
    void showLimitAlert();
    void answer(qint32 status);
    void takeContactAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath);
    void putBackReceiverAtRow(ui::TableView* tableView, qsizetype row);
    Contact contactWithUin(qint64 number) const;

    QString message_;
    QString clientId_;
    std::optional<qint64> limit_;
    QString uri_;
    Respond respond_;
    bool finished_ = false;
    QList<qint64> receivers_;
    std::vector<Contacts> sections_;
    // Where each chosen contact stood, under its number text.
    QHash<QString, ui::IndexPath> defaultIndexPaths_;
    ui::NavigationBar* bar_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> cancelItem_;
    std::shared_ptr<ui::BarButtonItem> doneItem_;
};
