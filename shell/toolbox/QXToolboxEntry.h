#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

class QXModuleModel;
class QXToolboxModuleModel;

// One icon of the toolbox: a stored toolbox entry of the profile (a catalog module) or one of
// the user's web applications. `module` is the catalog record when there is one; web
// applications have none (identifier -1, type 4, always installed).
struct QXToolboxEntry {
    std::shared_ptr<QXModuleModel> module;
    qint32 type = 0;
    QString scheme;
    QUrl contentURL;
    QString name;
    QUrl iconURL;
    bool installed = true;
    qint32 identifier = -1;
    qint64 location = 0;
    qint64 order = 0;
    bool webApp = false;

    // A stored toolbox entry; none when it has no module.
    static std::optional<QXToolboxEntry> fromToolboxModule(const QXToolboxModuleModel& stored);
    // A catalog module chosen outside the toolbox (the radio).
    static QXToolboxEntry fromModule(const std::shared_ptr<QXModuleModel>& module);
};

namespace qxtoolbox {

// Stored entries then web applications, by location and then order (a stable sort).
std::vector<QXToolboxEntry> sortedEntries(std::vector<QXToolboxEntry> stored, std::vector<QXToolboxEntry> webApps);
// Whether the module bar's last selected URL shows the entry: its scheme, or its content URL's
// text, occurs in it. Nothing is selected without a last selected URL.
bool isSelected(const QXToolboxEntry& entry, const QString& lastSelectedURL);
// Where the close icon goes: the fifth place of the first row, or after the last of the
// profile's own entries when there are fewer (never among the web applications, which have
// their own section).
int closeButtonIndex(int storedEntries);
// The entry behind the icon at `buttonIndex` given the close icon's place; -1 for the close icon.
int entryIndexForButton(int buttonIndex, int closeIndex);
// The key path of the context whose value is the entry's count: the recent list's rows with
// something new for the recent list, else the pending notifications of the entry's scheme.
QString badgeKeyPath(const QString& scheme);
// A badge value as text: a number's decimal text, a list's count, and "0" as no badge.
QString badgeText(const QVariant& value);

} // namespace qxtoolbox
