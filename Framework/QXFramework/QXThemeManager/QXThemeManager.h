#pragma once

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {
class SearchBar;
}

// Colours and images by theme key for the default (0) and the night (1) theme. Each theme is a
// description "QXThemeDefault" / "QXThemeNight" among the application's resources, holding a
// "Colors" dictionary (key to colour text) and an "Images" dictionary (key to image name).
// A colour or image missing from the night theme comes from the default theme. Theme changes
// are posted as kQXThemeChangedNotification on the manager's own notification centre, never on
// the default one. Main thread only.
class QXThemeManager {
public:
    static constexpr std::int32_t kDefaultTheme = 0;
    static constexpr std::int32_t kNightTheme = 1;

    // Starts in the default theme, announcing it (before anybody can listen).
    QXThemeManager();
    virtual ~QXThemeManager();
    QXThemeManager(const QXThemeManager&) = delete;
    QXThemeManager& operator=(const QXThemeManager&) = delete;

    std::int32_t activeTheme() const { return activeTheme_; }
    // Stores the theme, gives the platform's standard views (tables, action sheets, switches,
    // dialogs) the matching appearance (dark for the night theme) and posts
    // kQXThemeChangedNotification (object: this manager), on every call, also when the theme
    // stays the same.
    void setActiveTheme(std::int32_t theme);

    fnd::NotificationCenter& notificationCenter();

    // Descriptions read so far, by resource name.
    QHash<QString, QJsonObject>& themesData();

    // Reads a theme's description from the resources; nothing for a missing or unreadable
    // one, or for a number that names no theme.
    virtual std::optional<QJsonObject> readPlistFileForTheme(std::int32_t theme);
    // The cached description, read on first use; empty when there is none (it is then sought
    // again at the next lookup).
    QJsonObject themeDictionaryForTheme(std::int32_t theme);

    // No colour (an invalid ui::Color) when neither the theme nor, for another theme, the
    // default theme has one.
    ui::Color colorNamedForTheme(const QString& key, std::int32_t theme);
    ui::Color colorNamed(const QString& key);

    // The theme's image, else the default theme's, else an image named like the key (each
    // through ui::Image::imageNamed); a null image when none exists.
    ui::Image imageNamedForTheme(const QString& key, std::int32_t theme);
    ui::Image imageNamed(const QString& key);

    // The raw image name of the theme's "Images" entry, with no fallback; null when absent.
    QString filenameForImageNamedForTheme(const QString& key, std::int32_t theme);
    QString filenameForImageNamed(const QString& key);

    // Decodes the fixed-position colour text: red at 2-4, green at 7-9, blue at 12-14 (each
    // 0-255) and alpha from 17 on (0.0-1.0); other positions are separators. A text shorter
    // than 17 characters gives no colour (an invalid ui::Color).
    static ui::Color colorDecodedFromString(QStringView text);

    // A search bar's field in the active theme: the night theme's dark field, text colour and
    // icon by night; the platform's white field with its black text by day (the day theme's
    // field colour is white, meant for a dark field, and would hide what is typed on the white
    // one). Screens apply it when made and at every theme change.
    void styleSearchField(ui::SearchBar& bar);

private:
    std::int32_t activeTheme_ = kDefaultTheme;
    std::unique_ptr<fnd::NotificationCenter> notificationCenter_;
    std::unique_ptr<QHash<QString, QJsonObject>> themesData_;
};
