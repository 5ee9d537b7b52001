/*
 * Sorts contacts for the modal pickers, cuts them into sections and builds the header, bar and
 * cells shown around them. sortAndCut turns each contact into a PickerSortEntry, sorts the entries
 * stably and starts a new section where the leading character changes; sortSection repeats the
 * ordering for one section without cutting. Both take their order from pickerSortEntry and differ
 * only in where the bot mark comes from. No state is kept between calls, but the entries point
 * into the vector being sorted, so that vector has to stay unchanged until the contacts have been
 * copied out.
 */
#include "modules/contacts/list/QXContactsPickerSections.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"

#include "Framework/QXFramework/QXNavigationBar/QXGradientView.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXStatusCodes.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/View.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <optional>

namespace {

using PickerContact = QXContactsPickerSections::Contact;

// A contact's place in the order: four marks (favourites first, people before bots, available
// before the rest, blocked contacts and status 6 last), then the name in the locale's collation
// ("(null)" for none). The marks are one-character digits ahead of the name in the key text; a
// collation decides on them before anything after them, so comparing them apart from the name
// gives the same order without building that text.
struct PickerSortEntry {
    // Lower values come first. The bits are weighted so that an earlier criterion outweighs the
    // later ones together: 8 is more than 4 + 2 + 1.
    int marks;
    QCollatorSortKey name;
    // Takes no part in the comparison; sortAndCut reads it afterwards to find where a section
    // begins.
    QChar sectionMark;
    // Address of the shared pointer inside the caller's vector, so growing or reassigning that
    // vector would leave it dangling.
    const PickerContact* contact;

    // Entries with equal marks and equal names compare as equivalent, and the stable sorts below
    // then keep them in their input order.
    bool operator<(const PickerSortEntry& other) const
    {
        return marks != other.marks ? marks < other.marks : name.compare(other.name) < 0;
    }
};

PickerSortEntry pickerSortEntry(const QCollator& collator, const PickerContact& contact, qint64 number, bool botByFlag)
{
    // A favourite never gets the bot mark, so favourites take the values 0 to 3 and the others 8
    // to 15. An available favourite has 0, an unavailable person 8 + 2 = 10 and an available bot 8
    // + 4 = 12, which puts that person ahead of the bot.
    const bool favourite = contact->flagFavourite();
    const qint32 status = contact->statusCode();
    const bool bot = !favourite && (botByFlag ? contact->flagBot() : contact->hasBotExtendedStatus());
    const QString name = contact->showName();
    const int marks = (favourite ? 0 : 8) | (bot ? 4 : 0) | (QXStatusCodeIsAvailable(status) ? 0 : 2)
                      | ((contact->flagBlocked() || status == 6) ? 1 : 0);
    // The section goes by the lower-cased name's first character, the number's without a name.
    const QChar sectionMark = (name.isEmpty() ? QString::number(number) : name).front().toLower();
    // A null name is collated as "(null)", while an empty but non-null one is collated as it
    // stands. Both take their section from the number: number 123 without a name gives the section
    // mark '1'.
    return PickerSortEntry{marks, collator.sortKey(name.isNull() ? QStringLiteral("(null)") : name), sectionMark, &contact};
}

// The stored number with one look-up (the accessor makes two); the whole list is read at once.
std::optional<qint64> pickerNumberOf(const QXContactDataModel& contact)
{
    static const QString key = QStringLiteral("uin");
    const QVariant value = contact.primitiveValueForKey(key);
    // A missing number is reported as nullopt, which keeps it apart from a stored 0.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

} // namespace

std::vector<QXContactsPickerSections::Contacts> QXContactsPickerSections::sortAndCut(const Contacts& all,
                                                                                   const QSet<qint64>& leftOut)
{
    // Leaving contacts out before sorting gives the same order.
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::vector<PickerSortEntry> entries;
    entries.reserve(all.size());
    for (const Contact& contact : all) {
        // Null pointers and contacts without a number both end up as nullopt here and are left out
        // of the result.
        const std::optional<qint64> uin = contact ? pickerNumberOf(*contact) : std::nullopt;
        if (uin && !leftOut.contains(*uin))
            entries.push_back(pickerSortEntry(collator, contact, *uin, false));
    }
    std::stable_sort(entries.begin(), entries.end());

    std::vector<Contacts> sections;
    QChar previous;
    for (const PickerSortEntry& entry : entries) {
        const QChar mark = entry.sectionMark;
        // An entry is compared only with the one before it. Favourites "Adam" and "Ewa" followed
        // by the non-favourite "Anna" give three sections, a, e and a, while neighbours starting
        // with 1 and 2 share one.
        const bool joins = !sections.empty() && (mark == previous || (mark.isDigit() && previous.isDigit()));
        if (!joins)
            sections.emplace_back();
        sections.back().push_back(*entry.contact);
        previous = mark;
    }
    return sections;
}

// The section may hold no null pointers. A contact without a number is kept here with 0 in its
// place, which affects nothing but the section mark, and that is not read in this method.
void QXContactsPickerSections::sortSection(Contacts& section, bool botByFlag)
{
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::vector<PickerSortEntry> entries;
    entries.reserve(section.size());
    for (const Contact& each : section)
        entries.push_back(pickerSortEntry(collator, each, each->uin().value_or(0), botByFlag));
    std::stable_sort(entries.begin(), entries.end());
    Contacts sorted;
    sorted.reserve(entries.size());
    for (const PickerSortEntry& entry : entries)
        sorted.push_back(*entry.contact);
    // Assigned last, because the entries point into the old section until the loop above has
    // copied the pointers.
    section = std::move(sorted);
}

// The view comes back without a parent, so the caller has to place it or delete it.
ui::View* QXContactsPickerSections::headerViewWithTitle(const QString& title, qreal width)
{
    auto* header = new ui::View(QRectF(0, 0, width, kHeaderHeight));
    auto* gradient = new QXGradientView(header->bounds());
    gradient->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    const ui::Color border = toskSettingsThemeColor(kQXThemeRecentSectionHeaderTopBorderColor, ui::Color::colorWithWhiteAlpha(0.8, 1));
    gradient->gradientLayer().setColors(
        {border, border,
         toskSettingsThemeColor(kQXThemeRecentSectionHeaderGradientTopColor, ui::Color::colorWithWhiteAlpha(0.95, 1)),
         toskSettingsThemeColor(kQXThemeRecentSectionHeaderGradientBottomColor, ui::Color::colorWithWhiteAlpha(0.9, 1))});
    // With a height of 20 the middle stops both lie at 1 / 20 = 0.05. The border colour therefore
    // fills the top point, and the two stops at one place make a hard edge before the gradient.
    gradient->gradientLayer().setLocations({0, 1 / kHeaderHeight, 1 / kHeaderHeight, 1});
    header->addSubview(gradient);
    auto* label = new ui::Label(QRectF(8, 0, width - 8, kHeaderHeight));
    label->setAutoresizingMask(ui::View::FlexibleWidth);
    label->setText(title);
    label->setFont(ui::Font::boldSystemFontOfSize(10));
    label->setTextColor(toskSettingsThemeColor(kQXThemeRecentSectionHeaderTextColor, ui::Color::colorWithWhiteAlpha(0.3, 1)));
    label->setShadowColor(toskSettingsThemeColor(kQXThemeRecentSectionHeaderTextShadowColor, ui::Color::whiteColor()));
    label->setShadowOffset(QSizeF(0, 1));
    label->setBackgroundColor(ui::Color::clearColor());
    header->addSubview(label);
    return header;
}

void QXContactsPickerSections::setBarButtonItemEnabled(const std::shared_ptr<ui::BarButtonItem>& item, bool enabled, bool left)
{
    if (!item)
        return;
    // The grey for a disabled button is the same on both sides; the side matters only when the
    // button is enabled.
    ui::Color color = ui::Color::colorWithWhiteAlpha(120.0 / 255.0, 1);
    if (enabled)
        color = left ? ui::Color::colorWithWhiteAlpha(200.0 / 255.0, 1) : ui::Color::rgb255(60, 200, 240);
    // The bar shows the button itself, so the button carries the state the item is given.
    if (auto* button = dynamic_cast<ui::Button*>(item->customView())) {
        button->setTitleColorForState(color, ui::ControlStateFlag::Normal);
        button->setEnabled(enabled);
    }
    item->setEnabled(enabled);
}

QXContactsPickerSections::Bar QXContactsPickerSections::makeBar(const QString& title, qreal width, qreal height,
                                                                const std::shared_ptr<ui::ViewController>& owner,
                                                                std::function<void()> cancel, std::function<void()> done)
{
    Bar made;
    made.bar = new ui::NavigationBar(QRectF(0, 0, width, height));
    made.bar->setAutoresizingMask(ui::View::FlexibleWidth);
    made.bar->setTintColor(ui::Color::rgb255(48, 51, 58));
    auto item = std::make_shared<ui::NavigationItem>();
    item->setTitleView(toskSettingsTitleView(title));
    // The handlers hold the owner weakly, so they do not prolong its life, and a tap after its end
    // does nothing. Both actions must be callable, because an empty std::function throws when it
    // is called.
    const std::weak_ptr<ui::ViewController> weak = owner;
    const auto whileOwned = [weak](std::function<void()> action) {
        return [weak, action = std::move(action)](ui::Control*, ui::Event*) {
            if (weak.lock())
                action();
        };
    };
    made.cancel =
        toskSettingsBarButtonItem(fnd::localizedString(QStringLiteral("Anuluj")), 2, owner, whileOwned(std::move(cancel)));
    made.done =
        toskSettingsBarButtonItem(fnd::localizedString(QStringLiteral("Gotowe")), 1, owner, whileOwned(std::move(done)));
    item->setLeftBarButtonItem(made.cancel);
    item->setRightBarButtonItem(made.done);
    made.bar->setItems({item});
    return made;
}

QXContactsContactTableViewCell* QXContactsPickerSections::contactCell(ui::TableView* table, const QString& identifier,
                                                                     bool hasContact)
{
    auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    // Observations left in the forwarder mean that the cell still follows its former contact. Such
    // a cell is deleted, and the null pointer leads into the creation branch below.
    if (cell && !hasContact && cell->kvForwarder().count() > 0) {
        delete cell;
        cell = nullptr;
    }
    if (!cell) {
        cell = new QXContactsContactTableViewCell(ui::TableViewCellStyle::Default, identifier);
        cell->setDrawTopLine(true);
    }
    return cell;
}
