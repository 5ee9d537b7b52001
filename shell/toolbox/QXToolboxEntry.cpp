/*
 * Copies catalog records into plain toolbox entries and holds the rules the icon grid follows:
 * order, selection, the close icon's place and the badge. The functions keep no state, so each
 * result depends on the arguments alone. An entry takes its field values when it is made, and the
 * place worked out for the close icon is what later maps a touched icon back to its entry.
 */
#include "shell/toolbox/QXToolboxEntry.h"

#include "accounts/QXNotificationRecords.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"

#include <algorithm>

std::optional<QXToolboxEntry> QXToolboxEntry::fromToolboxModule(const QXToolboxModuleModel& stored)
{
    const auto module = stored.module();
    if (!module)
        return std::nullopt;
    QXToolboxEntry entry = fromModule(module);
    entry.location = stored.location().toLongLong();
    entry.order = stored.order().toLongLong();
    return entry;
}

QXToolboxEntry QXToolboxEntry::fromModule(const std::shared_ptr<QXModuleModel>& module)
{
    QXToolboxEntry entry;
    entry.module = module;
    entry.type = module->type();
    entry.scheme = module->scheme();
    entry.contentURL = module->contentURL();
    entry.name = module->name();
    entry.iconURL = module->iconURL();
    entry.installed = module->isInstalled();
    entry.identifier = module->identifier();
    return entry;
}

namespace qxtoolbox {

std::vector<QXToolboxEntry> sortedEntries(std::vector<QXToolboxEntry> stored, std::vector<QXToolboxEntry> webApps)
{
    stored.insert(stored.end(), std::make_move_iterator(webApps.begin()), std::make_move_iterator(webApps.end()));
    // Order only breaks ties within a location. Entries equal in both keep their input order, so a
    // stored entry precedes a web application with the same pair.
    std::stable_sort(stored.begin(), stored.end(), [](const QXToolboxEntry& a, const QXToolboxEntry& b) {
        return a.location != b.location ? a.location < b.location : a.order < b.order;
    });
    return stored;
}

bool isSelected(const QXToolboxEntry& entry, const QString& lastSelectedURL)
{
    if (lastSelectedURL.isEmpty())
        return false;
    // The emptiness checks matter: every string contains the empty string, so an entry without a
    // scheme would otherwise count as selected.
    if (!entry.scheme.isEmpty() && lastSelectedURL.contains(entry.scheme))
        return true;
    const QString content = entry.contentURL.toString();
    return !content.isEmpty() && lastSelectedURL.contains(content);
}

int closeButtonIndex(int storedEntries)
{
    // Two stored entries give place 2, nine give place 4.
    return std::clamp(storedEntries, 0, 4);
}

int entryIndexForButton(int buttonIndex, int closeIndex)
{
    if (buttonIndex == closeIndex)
        return -1;
    // Icons after the close icon sit one place beyond their entries: with the close icon at 4,
    // button 3 is entry 3 and button 5 is entry 4.
    return buttonIndex < closeIndex ? buttonIndex : buttonIndex - 1;
}

QString badgeKeyPath(const QString& scheme)
{
    // The recent list's icon tells what its tab tells: the list's rows with something new.
    return QStringLiteral("notificationCenter.%1")
        .arg(scheme == QLatin1String("qx-recent") ? QXNotificationRecords::kRecentRowsWithNewsKey : scheme);
}

QString badgeText(const QVariant& value)
{
    QString text;
    // Strings must skip the number branch: they count as convertible, and a text such as "new"
    // would become 0 and lose its badge. An empty list gives "0" and so no badge.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        text = QString::number(value.toList().size());
    else if (value.canConvert<qlonglong>() && value.typeId() != QMetaType::QString)
        text = QString::number(value.toLongLong());
    else
        text = value.toString();
    return text == QLatin1String("0") ? QString() : text;
}

} // namespace qxtoolbox
