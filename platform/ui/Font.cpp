/*
 * Describes fonts by family, size and style, and turns them into `QFont` when drawing or measuring
 * needs one. Named fonts are resolved at creation to a family that is present, while `name_` keeps
 * the name that was asked for. The metrics are computed from `qFont()` on each call, so they match
 * the pixel size actually used.
 */
#include "platform/ui/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace ui {

namespace {

bool familyInstalled(const QString& family)
{
    // Answers are remembered for the life of the process, so a family installed later is not
    // noticed once it has been asked for.
    static QHash<QString, bool> known;
    auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

// Texts laid out in columns (the games' letter boards) name the phone's typewriter family;
// where it is not installed, the system's monospaced family keeps the columns.
bool isTypewriterFamily(const QString& family)
{
    return family.compare(QStringLiteral("Courier"), Qt::CaseInsensitive) == 0
           || family.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString Font::systemFamily()
{
    static const QString family = [] {
        const QString inter = QStringLiteral("Inter");
        return familyInstalled(inter) ? inter : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

Font Font::systemFontOfSize(qreal size)
{
    Font f;
    f.family_ = systemFamily();
    f.name_ = f.family_;
    f.size_ = size;
    return f;
}

Font Font::boldSystemFontOfSize(qreal size)
{
    Font f = systemFontOfSize(size);
    f.bold_ = true;
    f.name_ = f.family_ + QStringLiteral("-Bold");
    return f;
}

Font Font::italicSystemFontOfSize(qreal size)
{
    Font f = systemFontOfSize(size);
    f.italic_ = true;
    f.name_ = f.family_ + QStringLiteral("-Italic");
    return f;
}

Font Font::fontWithNameSize(const QString& fontName, qreal size)
{
    if (fontName.isEmpty() || size <= 0)
        return Font();
    Font f;
    f.name_ = fontName;
    f.size_ = size;
    QString family = fontName;
    // Splits "Helvetica-BoldOblique" into family "Helvetica", bold and italic. An unrecognised
    // style, as in "Foo-Light", stays part of the family name, since the dash may belong to it. A
    // dash at the very start is not a separator.
    const qsizetype dash = fontName.lastIndexOf(QLatin1Char('-'));
    if (dash > 0) {
        const QString style = fontName.mid(dash + 1).toLower();
        if (style.contains(QStringLiteral("bold")) || style.contains(QStringLiteral("black"))
            || style.contains(QStringLiteral("heavy")))
            f.bold_ = true;
        if (style.contains(QStringLiteral("italic")) || style.contains(QStringLiteral("oblique")))
            f.italic_ = true;
        if (f.bold_ || f.italic_ || style == QStringLiteral("regular") || style == QStringLiteral("roman"))
            family = fontName.left(dash);
    }
    // An installed family goes first, so the typewriter substitute is used only where Courier is
    // absent. The bold and italic flags hold for a substitute too.
    if (familyInstalled(family))
        f.family_ = family;
    else if (isTypewriterFamily(family))
        f.family_ = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    else
        f.family_ = systemFamily();
    return f;
}

Font Font::fontWithSize(qreal size) const
{
    Font f = *this;
    f.size_ = size;
    return f;
}

QFont Font::qFont() const
{
    QFont font(family_.isEmpty() ? systemFamily() : family_);
    // Pixel sizes are whole numbers: 12.5 becomes 13, and anything that rounds below 1 is raised
    // to 1, because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(size_))));
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

qreal Font::ascender() const
{
    return isNull() ? 0 : QFontMetricsF(qFont()).ascent();
}

qreal Font::descender() const
{
    // Negative, as it is measured upwards from the baseline, whereas Qt gives the descent as a
    // positive distance.
    return isNull() ? 0 : -QFontMetricsF(qFont()).descent();
}

qreal Font::capHeight() const
{
    return isNull() ? 0 : QFontMetricsF(qFont()).capHeight();
}

qreal Font::xHeight() const
{
    return isNull() ? 0 : QFontMetricsF(qFont()).xHeight();
}

qreal Font::leading() const
{
    return isNull() ? 0 : QFontMetricsF(qFont()).leading();
}

qreal Font::lineHeight() const
{
    if (isNull())
        return 0;
    const QFontMetricsF m(qFont());
    // A negative leading counts as zero so lines do not overlap: 11.6 + 3.1 with a leading of -0.5
    // gives 14.7, rounded up to 15.
    return std::ceil(m.ascent() + m.descent() + std::max<qreal>(0, m.leading()));
}

} // namespace ui
