#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QXContactDataModel;
class QXContactsContactTableViewCell;
namespace ui {
class BarButtonItem;
class NavigationBar;
class TableView;
class View;
class ViewController;
} // namespace ui

// The contact list as the modal contact pickers show it: contacts in the order of their sort
// key (QXContactSortKey) under the locale's collation, cut into runs that begin with the same
// character (any digit counting as the same), with the pickers' section headers and bar
// button colours. Favourites and available contacts come first, so one character may head
// several runs.
class QXContactsPickerSections {
public:
    using Contact = std::shared_ptr<QXContactDataModel>;
    using Contacts = std::vector<Contact>;

    static constexpr qreal kRowHeight = 40;
    static constexpr qreal kHeaderHeight = 20;

    // The contacts of `all` with a number that is not in `leftOut`, sorted and cut. Each
    // contact's key is read and collated once, whatever the size of the list.
    static std::vector<Contacts> sortAndCut(const Contacts& all, const QSet<qint64>& leftOut);
    // Sorts one section again after a contact came back into it. `botByFlag`: the contact's bot
    // flag stands for its bot status.
    static void sortSection(Contacts& section, bool botByFlag = false);

    // A titled section's header as wide as the table: a one-point top line over the recent
    // list's header gradient, and the title.
    static ui::View* headerViewWithTitle(const QString& title, qreal width);
    // The title colour of the picker bar's left (cancel) or right (done) button for its state,
    // then the state itself.
    static void setBarButtonItemEnabled(const std::shared_ptr<ui::BarButtonItem>& item, bool enabled, bool left);

    // A contact row of `table` with its top line: a reused one, unless it still follows a contact
    // while the row has none to show (it would go on showing that contact's changes).
    static QXContactsContactTableViewCell* contactCell(ui::TableView* table, const QString& identifier, bool hasContact);

    // The pickers' own navigation bar across `width`: the title, "Anuluj" on the left and
    // "Gotowe" on the right, each calling its action while `owner` lives.
    struct Bar {
        ui::NavigationBar* bar = nullptr;
        std::shared_ptr<ui::BarButtonItem> cancel;
        std::shared_ptr<ui::BarButtonItem> done;
    };
    static Bar makeBar(const QString& title, qreal width, qreal height, const std::shared_ptr<ui::ViewController>& owner,
                       std::function<void()> cancel, std::function<void()> done);
};
