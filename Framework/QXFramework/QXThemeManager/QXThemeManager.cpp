/*
 * Looks up colours and images by key in JSON theme descriptions, which are read from the
 * application's resources on first use and cached by resource name. A lookup tries the requested
 * theme and then the default one, and an image lookup finally tries the key itself as an image
 * name. Colour texts are cut at fixed positions and each piece is read by a tolerant number
 * scanner, so a malformed number becomes 0 rather than an error. Switching the theme stores it,
 * changes the platform appearance and then notifies observers, who can already look up the new
 * values.
 */
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "resources/QXResources.h"

#include "platform/ui/SearchBar.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TextField.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace {

const QString kThemeColors = QStringLiteral("Colors");
const QString kThemeImages = QStringLiteral("Images");

// An empty name stands for a number without a theme, and readPlistFileForTheme returns nothing for
// it.
QString resourceNameForTheme(std::int32_t theme)
{
    switch (theme) {
    case QXThemeManager::kDefaultTheme:
        return QStringLiteral("QXThemeDefault");
    case QXThemeManager::kNightTheme:
        return QStringLiteral("QXThemeNight");
    default:
        return {};
    }
}

// NSScanner-style reading of a decimal number at the start of `field`: leading blanks skipped,
// then the longest prefix of the form [+-]digits[.digits][e[+-]digits]; 0 when none.
double themeScanDecimal(QStringView field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    auto isDigit = [&](qsizetype at) { return at < n && field[at] >= u'0' && field[at] <= u'9'; };
    while (i < n && field[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (field[i] == u'+' || field[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && field[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (isDigit(j)) {
            ++j;
            ++fraction;
        }
        // A point counts only with a digit on at least one side, so "5." and ".5" are accepted
        // while a lone "." leaves no digits and reads as 0.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (field[i] == u'e' || field[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (field[j] == u'+' || field[j] == u'-'))
            ++j;
        // An exponent without digits is left out of the number: "1e" and "1e+" both read as 1.
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    QByteArray number = field.mid(start, i - start).toLatin1();
    if (number.endsWith('.'))
        number.chop(1);
    // Gives the number a digit before its point, so "-.5" becomes "-0.5" before conversion.
    if (number.startsWith('.') || number.startsWith("+.") || number.startsWith("-."))
        number.insert(number.indexOf('.'), '0');
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok || std::isinf(value) ? value : 0.0; // an overflow still reads as a huge number
}

// Limits a component to the range 0 to 1, so 300 / 255 and even an infinite value become 1 and a
// negative one becomes 0.
float themeUnitComponent(double value)
{
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

} // namespace

QXThemeManager::QXThemeManager()
{
    qxInitResources();
    setActiveTheme(kDefaultTheme);
}

QXThemeManager::~QXThemeManager() = default;

void QXThemeManager::setActiveTheme(std::int32_t theme)
{
    // Stored before the notification is posted, because observers call colorNamed and imageNamed,
    // which read it.
    activeTheme_ = theme;
    // The platform's standard views (every list and settings page that keeps their colours, the
    // action sheets, switches and dialogs) go dark with the night theme, before the screens
    // repaint their own parts.
    ui::Appearance::setCurrent(theme == kNightTheme ? ui::Appearance::dark() : ui::Appearance::light());
    notificationCenter().post(kQXThemeChangedNotification, this);
}

fnd::NotificationCenter& QXThemeManager::notificationCenter()
{
    // Created on first use and kept until the manager is destroyed, so the returned reference
    // stays valid that long.
    if (!notificationCenter_)
        notificationCenter_ = std::make_unique<fnd::NotificationCenter>();
    return *notificationCenter_;
}

QHash<QString, QJsonObject>& QXThemeManager::themesData()
{
    if (!themesData_)
        themesData_ = std::make_unique<QHash<QString, QJsonObject>>();
    return *themesData_;
}

std::optional<QJsonObject> QXThemeManager::readPlistFileForTheme(std::int32_t theme)
{
    const QString name = resourceNameForTheme(theme);
    if (name.isEmpty())
        return std::nullopt;
    // The night theme, for example, is read from ":/themes/QXThemeNight.json".
    QFile file(QStringLiteral(":/themes/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject QXThemeManager::themeDictionaryForTheme(std::int32_t theme)
{
    const QString name = resourceNameForTheme(theme);
    auto& cache = themesData();
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return *cached;
    std::optional<QJsonObject> description = readPlistFileForTheme(theme);
    if (!description)
        return {};
    // Only a successful read is stored. The returned QJsonObject shares its data with the cached
    // one, so handing it out by value is cheap.
    cache.insert(name, *description);
    return *description;
}

ui::Color QXThemeManager::colorNamedForTheme(const QString& key, std::int32_t theme)
{
    // No step needs a check of its own: a missing dictionary or key yields an empty object or an
    // undefined value, which then fails isString.
    const QJsonValue entry = themeDictionaryForTheme(theme).value(kThemeColors).toObject().value(key);
    if (entry.isString()) {
        const ui::Color color = colorDecodedFromString(entry.toString());
        // An entry that cannot be decoded is treated like a missing one and also falls back to the
        // default theme.
        if (color.isValid())
            return color;
    }
    if (theme == kDefaultTheme)
        return {};
    // The recursion is one level deep, since the default theme returns above.
    return colorNamedForTheme(key, kDefaultTheme);
}

ui::Color QXThemeManager::colorNamed(const QString& key)
{
    return colorNamedForTheme(key, activeTheme_);
}

ui::Image QXThemeManager::imageNamedForTheme(const QString& key, std::int32_t theme)
{
    ui::Image image;
    const QString fileName = filenameForImageNamedForTheme(key, theme);
    if (!fileName.isEmpty())
        image = ui::Image::imageNamed(fileName);
    // For the night theme this inner call already tries the default theme's entry and then the key
    // as a name. A name that is listed but has no image falls back in the same way as a missing
    // entry.
    if (image.isNull() && theme != kDefaultTheme)
        image = imageNamedForTheme(key, kDefaultTheme);
    if (image.isNull())
        image = ui::Image::imageNamed(key);
    return image;
}

ui::Image QXThemeManager::imageNamed(const QString& key)
{
    return imageNamedForTheme(key, activeTheme_);
}

QString QXThemeManager::filenameForImageNamedForTheme(const QString& key, std::int32_t theme)
{
    const QJsonValue entry = themeDictionaryForTheme(theme).value(kThemeImages).toObject().value(key);
    return entry.isString() ? entry.toString() : QString();
}

QString QXThemeManager::filenameForImageNamed(const QString& key)
{
    return filenameForImageNamedForTheme(key, activeTheme_);
}

ui::Color QXThemeManager::colorDecodedFromString(QStringView text)
{
    constexpr qsizetype kAlphaStart = 17;
    if (text.size() < kAlphaStart)
        return {};
    // In "r:255, 128, 000, 0.5" the three cuts give 255, 128 and 0, hence 1.0, about 0.5 and 0.0,
    // and the rest gives alpha 0.5. A text of exactly 17 characters has nothing left for alpha,
    // which then reads as 0.
    const double red = themeScanDecimal(text.mid(2, 3)) / 255.0;
    const double green = themeScanDecimal(text.mid(7, 3)) / 255.0;
    const double blue = themeScanDecimal(text.mid(12, 3)) / 255.0;
    const double alpha = themeScanDecimal(text.mid(kAlphaStart));
    return ui::Color::colorWithRedGreenBlueAlpha(themeUnitComponent(red), themeUnitComponent(green),
                                                 themeUnitComponent(blue), themeUnitComponent(alpha));
}

void QXThemeManager::styleSearchField(ui::SearchBar& bar)
{
    const bool night = activeTheme_ == kNightTheme;
    // Both themes set the same three properties. By day they receive empty values, which clear
    // what an earlier call for the night theme had put on the bar.
    bar.searchField()->setTextColor(night ? colorNamed(kQXThemeSearchBarTextFieldColor) : ui::Color());
    bar.setSearchFieldBackgroundImageForState(
        night ? imageNamed(kQXThemeSearchFieldBackgroundImage).stretchableImageWithLeftCapWidthTopCapHeight(15, 0) : ui::Image(),
        ui::ControlStateFlag::Normal);
    bar.setImageForSearchBarIconState(night ? imageNamed(kQXThemeSearchBarIconImage) : ui::Image(), ui::SearchBarIcon::Search,
                                      ui::ControlStateFlag::Normal);
}
