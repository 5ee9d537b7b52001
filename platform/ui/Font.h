#pragma once

#include <QFont>
#include <QString>

namespace ui {

// A typeface at a size in points. One point is one unit of the view coordinate space; fonts are
// rendered at whole pixel sizes of that space so that measuring and drawing always agree.
class Font {
public:
    Font() = default; // no font

    static Font systemFontOfSize(qreal size);
    static Font boldSystemFontOfSize(qreal size);
    static Font italicSystemFontOfSize(qreal size);
    // "Family", "Family-Bold", "Family-Italic", "Family-BoldItalic"; a family that is not
    // installed falls back to the system family with the named style.
    // "Courier" that is not installed becomes the system's monospaced family.
    static Font fontWithNameSize(const QString& fontName, qreal size);

    static qreal labelFontSize() { return 17; }
    static qreal buttonFontSize() { return 18; }
    static qreal smallSystemFontSize() { return 12; }
    static qreal systemFontSize() { return 14; }

    // The family used for the system fonts (Inter when installed).
    static QString systemFamily();

    Font fontWithSize(qreal size) const;

    bool isNull() const { return size_ <= 0; }
    QString fontName() const { return name_; }
    QString familyName() const { return family_; }
    qreal pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }

    qreal ascender() const;
    qreal descender() const; // negative, below the baseline
    qreal capHeight() const;
    qreal xHeight() const;
    qreal leading() const;
    qreal lineHeight() const;

    QFont qFont() const;

    bool operator==(const Font& other) const = default;

private:
    QString name_;
    QString family_;
    qreal size_ = 0;
    bool bold_ = false;
    bool italic_ = false;
};

} // namespace ui
