#include "platform/ui/AddressScanner.h"

#include <QChar>

#include <array>
#include <string_view>
#include <vector>

namespace ui {

namespace {

constexpr qsizetype kNone = -1;

bool isBlank(char16_t c)
{
    return QChar::isSpace(c) || c == 0x180E; // the Mongolian vowel separator is a blank to the matcher too
}

// A unit of its own: anything but a blank, a bracket or an angle bracket.
bool isPlain(char16_t c)
{
    return !isBlank(c) && c != u'(' && c != u')' && c != u'<' && c != u'>';
}

// Marks that close a sentence or a quotation rather than an address.
bool isClosingMark(char16_t c)
{
    static constexpr std::u16string_view marks = u"`!()[]{};:'\".,<>?«»“”‘’";
    return marks.find(c) != std::u16string_view::npos;
}

char16_t lowered(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool isLetter(char16_t c)
{
    c = lowered(c);
    return c >= u'a' && c <= u'z';
}

bool isHostCharacter(char16_t c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

bool hasWordAt(QStringView text, qsizetype at, std::u16string_view word)
{
    if (text.size() - at < qsizetype(word.size()))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lowered(text[at + qsizetype(i)].unicode()) != word[i])
            return false;
    }
    return true;
}

// Where the units after a scheme start ("http:/" and the like), or kNone.
qsizetype afterScheme(QStringView text, qsizetype at)
{
    static constexpr std::array<std::u16string_view, 5> schemes = {u"https", u"http", u"mailto", u"file", u"qx"};
    for (const std::u16string_view scheme : schemes) {
        if (!hasWordAt(text, at, scheme))
            continue;
        qsizetype i = at + qsizetype(scheme.size());
        if (i >= text.size() || text[i] != u':')
            continue;
        ++i;
        if (i < text.size() && text[i] == QChar(0xFFFC))
            ++i;
        if (i < text.size() && text[i] == u'/')
            return i + 1;
    }
    return kNone;
}

// Where the units after "www", up to three digits and a dot start, or kNone.
qsizetype afterWww(QStringView text, qsizetype at)
{
    if (!hasWordAt(text, at, u"www"))
        return kNone;
    qsizetype i = at + 3;
    for (int digits = 0; digits < 3 && i < text.size() && text[i].isDigit(); ++digits)
        ++i;
    return i < text.size() && text[i] == u'.' ? i + 1 : kNone;
}

class Scan {
public:
    explicit Scan(QStringView text) : text_(text), lastEnd_(size_t(text.size()) + 1, kNone)
    {
        // From the right, so each position knows the units that follow it.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            const qsizetype next = unitEnd(i);
            if (next == kNone)
                continue;
            const qsizetype later = lastEnd_[size_t(next)];
            const bool endsAddress = text[i] == u'(' || !isClosingMark(text[i].unicode());
            lastEnd_[size_t(i)] = later != kNone ? later : endsAddress ? next : kNone;
        }
    }

    // The end of an address whose units start at `from`: its first unit, then the last unit
    // after it that may end an address.
    qsizetype addressEndFrom(qsizetype from) const
    {
        if (from == kNone || from >= text_.size())
            return kNone;
        const qsizetype first = unitEnd(from);
        return first == kNone ? kNone : lastEnd_[size_t(first)];
    }

    // Where the units after a host-like name with its ending and "/" start, for a name that
    // begins at `at`, or kNone. The name runs to the end of the host characters around it.
    qsizetype afterHost(qsizetype at)
    {
        if (!isHostCharacter(text_[at].unicode()))
            return kNone;
        if (at >= hostEnd_) {
            hostEnd_ = at;
            while (hostEnd_ < text_.size() && isHostCharacter(text_[hostEnd_].unicode()))
                ++hostEnd_;
            endingDot_ = kNone;
            if (hostEnd_ < text_.size() && text_[hostEnd_] == u'/') {
                for (qsizetype letters = 1; letters <= 4 && hostEnd_ - letters - 1 >= at; ++letters) {
                    if (!isLetter(text_[hostEnd_ - letters].unicode()))
                        break;
                    if (letters >= 2 && text_[hostEnd_ - letters - 1] == u'.') {
                        endingDot_ = hostEnd_ - letters - 1;
                        break;
                    }
                }
            }
        }
        // The name needs a character of its own before the ending's dot.
        return endingDot_ != kNone && endingDot_ > at ? hostEnd_ + 1 : kNone;
    }

private:
    // The end of the unit at `at`, or kNone where no unit starts.
    qsizetype unitEnd(qsizetype at) const
    {
        const char16_t c = text_[at].unicode();
        if (isPlain(c))
            return at + 1;
        return c == u'(' ? groupEnd(at) : kNone;
    }

    // The end of the group in brackets opened at `at` (plain characters and groups of at least
    // one plain character), or kNone.
    qsizetype groupEnd(qsizetype at) const
    {
        qsizetype i = at + 1;
        while (i < text_.size()) {
            const char16_t c = text_[i].unicode();
            if (c == u')')
                return i + 1;
            if (isPlain(c)) {
                ++i;
                continue;
            }
            if (c != u'(')
                return kNone;
            qsizetype inner = i + 1;
            while (inner < text_.size() && isPlain(text_[inner].unicode()))
                ++inner;
            if (inner == i + 1 || inner >= text_.size() || text_[inner] != u')')
                return kNone;
            i = inner + 1;
        }
        return kNone;
    }

    QStringView text_;
    // For each position, the end of the last unit from there on that may end an address.
    std::vector<qsizetype> lastEnd_;
    qsizetype hostEnd_ = 0;
    qsizetype endingDot_ = kNone;
};

} // namespace

QList<Range> AddressScanner::rangesInText(QStringView text)
{
    QList<Range> ranges;
    // Every start holds a colon or a dot.
    if (!text.contains(u':') && !text.contains(u'.'))
        return ranges;
    Scan scan(text);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = scan.addressEndFrom(afterScheme(text, at));
        if (end == kNone)
            end = scan.addressEndFrom(afterWww(text, at));
        if (end == kNone)
            end = scan.addressEndFrom(scan.afterHost(at));
        if (end == kNone) {
            ++at;
            continue;
        }
        ranges.append({at, end - at});
        at = end;
    }
    return ranges;
}

bool AddressScanner::beginsWithScheme(QStringView address)
{
    return afterScheme(address, 0) != kNone;
}

} // namespace ui
