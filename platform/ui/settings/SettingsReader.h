#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/settings/SettingsSpecifier.h"

#include <QString>

#include <vector>

namespace ui {

// A settings description read from "<folder>/<file>.plist": its settings grouped into
// sections (a group setting opens a section with its title, key and footer; settings before
// any group form an untitled first section). A missing or unreadable description reads as no
// sections (and says why in error()). Titles are localised through the string table.
class SettingsReader {
public:
    // Where the application's descriptions are bundled.
    static QString defaultFolder();

    explicit SettingsReader(const QString& file = QStringLiteral("Root"), const QString& folder = defaultFolder());

    QString file() const { return file_; }
    QString folder() const { return folder_; }
    QString error() const { return error_; }

    qsizetype numberOfSections() const { return qsizetype(sections_.size()); }
    qsizetype numberOfRowsForSection(qsizetype section) const;
    // An empty setting outside the description.
    SettingsSpecifier specifierForIndexPath(const IndexPath& indexPath) const;
    // The first setting with the key; invalid path or empty setting when none.
    IndexPath indexPathForKey(const QString& key) const;
    SettingsSpecifier specifierForKey(const QString& key) const;

    QString titleForSection(qsizetype section) const;
    QString keyForSection(qsizetype section) const;
    QString footerTextForSection(qsizetype section) const;

    // The text to show for a title of the description.
    QString titleForStringId(const QString& stringId) const;
    // The path of an image file of the description's folder; empty for a name that leaves it.
    QString pathForImageNamed(const QString& name) const;

    // A name of a file inside one folder: no separators, no parent reference.
    static bool isPlainFileName(const QString& name);

private:
    struct Section {
        SettingsSpecifier group;
        std::vector<SettingsSpecifier> rows;
    };
    void read();
    const Section* section(qsizetype index) const;

    QString file_;
    QString folder_;
    QString error_;
    std::vector<Section> sections_;
};

} // namespace ui
