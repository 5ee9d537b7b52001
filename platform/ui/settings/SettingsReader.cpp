/*
 * Loads one settings description when constructed and then answers questions about it by section,
 * row or key. read() checks the name, opens the file, limits its size, parses it and sorts the
 * entries into sections_; a failure stores its reason in error_ and leaves sections_ empty. After
 * that nothing changes, and the section accessors go through section(), whose null result for an
 * index out of range they turn into an empty text, an empty setting or zero rows.
 */
#include "platform/ui/settings/SettingsReader.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/settings/SettingsPropertyList.h"
#include "platform/ui/settings/SettingsSpecifierKeys.h"

#include <QFile>

namespace ui {

namespace {

// Descriptions are small; a larger file is not one.
constexpr qint64 kMaximumDescriptionSize = 1 << 20;

QString localizedSettingsText(const QString& text)
{
    return fnd::localizedString(text);
}

} // namespace

QString SettingsReader::defaultFolder()
{
    return QStringLiteral(":/settings");
}

SettingsReader::SettingsReader(const QString& file, const QString& folder) : file_(file), folder_(folder)
{
    read();
}

// Keeps a name inside the folder it is joined to. Only exactly "." and ".." are refused as whole
// names, so "a..b" passes; the backslash counts because Windows treats it as a separator.
bool SettingsReader::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}

void SettingsReader::read()
{
    if (!isPlainFileName(file_)) {
        error_ = QStringLiteral("not a description name: %1").arg(file_);
        return;
    }
    QFile description(folder_ + QLatin1Char('/') + file_ + QStringLiteral(".plist"));
    if (!description.open(QIODevice::ReadOnly)) {
        error_ = description.errorString();
        return;
    }
    // Tested before readAll() so that an oversized file is not loaded; exactly 1048576 bytes is
    // still accepted.
    if (description.size() > kMaximumDescriptionSize) {
        error_ = QStringLiteral("the description is too large");
        return;
    }
    const std::optional<QVariant> plist = readSettingsPropertyList(description.readAll(), &error_);
    if (!plist)
        return;
    // A top value that is not a dictionary converts to an empty map and so fails the next test as
    // well.
    const QVariantMap root = plist->toMap();
    if (!root.contains(kSettingsPreferenceSpecifiers)) {
        error_ = QStringLiteral("the description lists no settings");
        return;
    }
    // Rows go to the latest section: entries A, group G, B, C give an untitled section with A,
    // then G with B and C. Entries that are not dictionaries are dropped and do not count as rows.
    for (const QVariant& entry : root.value(kSettingsPreferenceSpecifiers).toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        SettingsSpecifier specifier(entry.toMap(), localizedSettingsText);
        if (specifier.type() == kSettingsGroupSpecifier) {
            sections_.push_back(Section{std::move(specifier), {}});
            continue;
        }
        if (sections_.empty())
            sections_.push_back(Section{});
        sections_.back().rows.push_back(std::move(specifier));
    }
}

const SettingsReader::Section* SettingsReader::section(qsizetype index) const
{
    return index >= 0 && index < numberOfSections() ? &sections_[size_t(index)] : nullptr;
}

qsizetype SettingsReader::numberOfRowsForSection(qsizetype index) const
{
    const Section* found = section(index);
    return found ? qsizetype(found->rows.size()) : 0;
}

SettingsSpecifier SettingsReader::specifierForIndexPath(const IndexPath& indexPath) const
{
    const Section* found = section(indexPath.section());
    if (!found || indexPath.row() < 0 || indexPath.row() >= qsizetype(found->rows.size()))
        return {};
    return found->rows[size_t(indexPath.row())];
}

// Searches rows only, so the key of a group is not found; IndexPath takes the row before the
// section.
IndexPath SettingsReader::indexPathForKey(const QString& key) const
{
    for (size_t s = 0; s < sections_.size(); ++s)
        for (size_t r = 0; r < sections_[s].rows.size(); ++r)
            if (sections_[s].rows[r].key() == key)
                return IndexPath(qsizetype(r), qsizetype(s));
    return {};
}

SettingsSpecifier SettingsReader::specifierForKey(const QString& key) const
{
    return specifierForIndexPath(indexPathForKey(key));
}

QString SettingsReader::titleForSection(qsizetype index) const
{
    const Section* found = section(index);
    return found ? found->group.title() : QString();
}

QString SettingsReader::keyForSection(qsizetype index) const
{
    const Section* found = section(index);
    return found ? found->group.key() : QString();
}

QString SettingsReader::footerTextForSection(qsizetype index) const
{
    const Section* found = section(index);
    return found ? found->group.footerText() : QString();
}

QString SettingsReader::titleForStringId(const QString& stringId) const
{
    return localizedSettingsText(stringId);
}

QString SettingsReader::pathForImageNamed(const QString& name) const
{
    if (!isPlainFileName(name))
        return {};
    return folder_ + QLatin1Char('/') + name;
}

} // namespace ui
