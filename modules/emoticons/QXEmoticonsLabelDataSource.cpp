/*
 * Loads the emoticon table from a JSON file, turns message texts into lists of text pieces,
 * emoticons and line breaks, and works out the heights of the lines these fill at a given width. A
 * text passes line by line through the matching pattern; appendRun cuts what lies between the
 * matches to the width, and the finished list goes into a cache. The table is read on first demand
 * under mutex_, and the pattern is built from its keys. The pattern and the result caches are used
 * without that lock, so calls that refactor or measure must not overlap.
 */
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "accounts/QXPreferences.h"
#include "modules/emoticons/QString+QXStringFoldingCalculations.h"
#include "platform/ui/LinkLabel.h"
#include "resources/QXResources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString kHttpStart = QStringLiteral("http://");
const QString kHttpsStart = QStringLiteral("https://");

// Lone surrogates make the matcher refuse the whole subject; matching a copy where each stands
// as a replacement character finds the same positions and leaves the text itself untouched.
QString matchableText(const QString& line)
{
    if (QStringView(line).isValidUtf16())
        return line;
    QString copy = line;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        // A high surrogate followed by a low one is a whole character, so both are stepped over;
        // otherwise the next round would take the low one for a lone surrogate and replace it.
        if (copy[i].isHighSurrogate() && i + 1 < copy.size() && copy[i + 1].isLowSurrogate())
            ++i;
        else if (copy[i].isSurrogate())
            copy[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

// The e-mail addresses of a line: a code inside one ("xd" in "maxdom@...") is no emoticon.
QList<ui::Range> mailAddressRanges(const QString& line)
{
    QList<ui::Range> ranges;
    if (!line.contains(QLatin1Char('@')))
        return ranges;
    // A dot with a word character or hyphen behind it must follow the @, so a full stop that
    // closes the sentence stays outside the range. The Unicode option lets \w match letters beyond
    // ASCII.
    static const QRegularExpression pattern(QStringLiteral("[\\w.%+\\-]+@[\\w\\-]+(?:[.][\\w\\-]+)+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    auto matches = pattern.globalMatch(line);
    while (matches.hasNext()) {
        const auto match = matches.next();
        ranges.append({match.capturedStart(), match.capturedLength()});
    }
    return ranges;
}

// The web addresses of a line (as a tap on one opens them) and, with them, its e-mail addresses:
// the places where no code is an emoticon.
struct Addresses {
    QList<ui::Range> web;
    QList<ui::Range> kept;

    explicit Addresses(const QString& line)
    {
        if (line.contains(QLatin1Char(':')) || line.contains(QLatin1Char('.')))
            web = ui::LinkLabel::linkRangesInText(line);
        kept = web + mailAddressRanges(line);
    }
    // Ranges are half open, so touching is not overlapping: with an address at 5 of length 10, a
    // code from 13 to 16 overlaps it, while codes from 3 to 5 or from 15 to 17 do not.
    static const ui::Range* overlapped(const QList<ui::Range>& ranges, qsizetype start, qsizetype end)
    {
        for (const ui::Range& range : ranges)
            if (range.location < end && start < range.location + range.length)
                return &range;
        return nullptr;
    }
};

// Reads a list of [picture number, milliseconds] pairs. A value that is not an array counts as an
// empty list, and an entry with fewer than two members is dropped, so [[0,100],[1]] gives the
// single frame 0 lasting 100.
std::vector<QXEmoticon::Frame> framesFrom(const QJsonValue& value)
{
    std::vector<QXEmoticon::Frame> frames;
    for (const QJsonValue& frame : value.toArray()) {
        const QJsonArray pair = frame.toArray();
        // A frame whose picture number or time no integer holds is left out.
        const auto picture = pair.size() < 2 ? std::nullopt : qxCheckedNumber<quint32>(pair[0]);
        const auto time = pair.size() < 2 ? std::nullopt : qxCheckedNumber<qint64>(pair[1]);
        if (!picture || !time)
            continue;
        frames.push_back(QXEmoticon::Frame{*picture, *time});
    }
    return frames;
}

} // namespace

std::shared_ptr<QXEmoticonsLabelDataSource> QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource()
{
    static std::mutex classLock;
    static std::shared_ptr<QXEmoticonsLabelDataSource> shared;
    std::lock_guard lock(classLock);
    if (!shared)
        shared = std::make_shared<QXEmoticonsLabelDataSource>();
    return shared;
}

QXEmoticonsLabelDataSource::QXEmoticonsLabelDataSource(const QString& tablePath)
    : tablePath_(tablePath),
      whitespacePattern_(QStringLiteral("\\s"), QRegularExpression::CaseInsensitiveOption),
      measure_(refactoringFont())
{
}

// Fills the map, the keyboard list and the largest size in one go. The caller must hold mutex_,
// and nothing in here may take it again, since std::mutex is not recursive.
void QXEmoticonsLabelDataSource::loadTableIfNeeded()
{
    // A set json_ marks the load as done, even if the file could not be opened or parsed: then it
    // holds an empty object, the table stays empty and later calls do not try again.
    if (json_)
        return;
    qxInitResources();
    QFile file(tablePath_);
    QJsonParseError error{};
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    json_ = document.object();
    const QJsonObject emots = json_->value(QLatin1String("Emots")).toObject();
    for (const QJsonValue& value : emots.value(QLatin1String("Emot")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue code = entry.value(QLatin1String("Code"));
        QStringList codes;
        if (code.isString()) {
            codes << code.toString();
            // Only an entry whose Code is a single string and which has a Preview member reaches
            // the keyboard list; the codes of an array are recognised in texts but not offered.
            if (entry.contains(QLatin1String("Preview")))
                sortedEmoticons_ << code.toString().toLower();
        } else if (code.isArray()) {
            for (const QJsonValue& one : code.toArray()) {
                if (one.isString() && !one.toString().isEmpty())
                    codes << one.toString();
            }
        }
        const QString animation = entry.value(QLatin1String("Animation")).toString();
        // Cuts four characters off the end, as in smile.png to smile. For a name shorter than that
        // the length stops at 0, because left() with a negative length would return the whole
        // name.
        const QString imageName = animation.left(std::max<qsizetype>(0, animation.size() - 4));
        const std::vector<QXEmoticon::Frame> frames = framesFrom(entry.value(QLatin1String("Frames")));
        const qint64 preview = qxCheckedNumber<qint64>(entry.value(QLatin1String("Preview"))).value_or(0);
        for (const QString& one : codes) {
            if (one.isEmpty())
                continue;
            // The key is lower-cased for the lookup while the emoticon keeps the table's spelling.
            // If two entries give the same key, the later one replaces the earlier.
            textImagePairs_.insert(one.toLower(), std::make_shared<QXEmoticon>(one, frames, imageName, preview));
        }
    }
    maxSize_ = QSizeF(emots.value(QLatin1String("emotMaxWidth")).toDouble(),
                      emots.value(QLatin1String("emotMaxHeight")).toDouble());
}

QHash<QString, std::shared_ptr<QXEmoticon>> QXEmoticonsLabelDataSource::textImagePairsDictionary()
{
    std::lock_guard lock(mutex_);
    loadTableIfNeeded();
    return textImagePairs_;
}

QStringList QXEmoticonsLabelDataSource::sortedEmoticons()
{
    std::lock_guard lock(mutex_);
    loadTableIfNeeded();
    return sortedEmoticons_;
}

QSizeF QXEmoticonsLabelDataSource::emoticonMaxSize() const
{
    std::lock_guard lock(mutex_);
    return json_ ? maxSize_ : QSizeF(0, 0);
}

bool QXEmoticonsLabelDataSource::emoticonsEnabled() const
{
    return QXPreferences::sharedPreferences()->emoticonsType() != 0;
}

QString QXEmoticonsLabelDataSource::regexString()
{
    if (!emoticonsEnabled())
        return QStringLiteral("\\s");
    if (regexString_)
        return *regexString_;
    // This call takes mutex_ itself, so regexString must not be reached with the lock held.
    QStringList codes = textImagePairsDictionary().keys();
    // An alternation takes the first branch that matches, so with :) ahead of :)) the longer code
    // would never be found. Codes of equal length are put in string order because the order of
    // hash keys is arbitrary.
    std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    // Both web-address starts come first so that no code inside them (":/") is taken.
    QString pattern = QStringLiteral("https://|http://|");
    for (const QString& code : codes) {
        pattern += QRegularExpression::escape(code);
        pattern += QLatin1Char('|');
    }
    pattern += QLatin1String("\\s");
    regexString_ = pattern;
    return pattern;
}

const QRegularExpression& QXEmoticonsLabelDataSource::pattern()
{
    if (!emoticonsEnabled())
        return whitespacePattern_;
    if (!fullPattern_) {
        fullPattern_.emplace(regexString(), QRegularExpression::CaseInsensitiveOption);
        fullPattern_->optimize();
    }
    return *fullPattern_;
}

qreal QXEmoticonsLabelDataSource::adjustedWidth(qreal width)
{
    return width == 320 || width == 480 ? width - 10 : width;
}

const ui::Font& QXEmoticonsLabelDataSource::refactoringFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(12);
    return font;
}

QString QXEmoticonsLabelDataSource::refactoredTextCacheKeyForPlainTextWidthFont(const QString& text, qreal width,
                                                                                const ui::Font& font)
{
    return QStringLiteral("qx-refactoredTextCache://index_plainText=%1&index_widht=%2&index_font=%3")
        .arg(text, QString::number(width, 'f', 6),
             font.fontName() + QLatin1Char(' ') + font.familyName() + QLatin1Char(' ')
                 + QString::number(font.pointSize()));
}

QString QXEmoticonsLabelDataSource::lineHeightsCacheKeyForRefactoredTextFontWidth(const QXRefactoredText& text,
                                                                                 const ui::Font&, qreal width)
{
    return QStringLiteral("qx-lineHeightCache://index_body=%1&index_widht=%2")
        .arg(descriptionOfRefactoredText(text), QString::number(width, 'f', 6));
}

QVariantMap QXEmoticonsLabelDataSource::imageWithNameWidthHeight(const QString& name, qreal width, qreal height)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

void QXEmoticonsLabelDataSource::clearCaches()
{
    refactoredCache_[0].clear();
    refactoredCache_[1].clear();
    lineHeightsCache_.clear();
}

// Positions in webAddresses count from the start of the line, not of the stretch, which is why the
// running position starts at from and moves on with each piece. The ranges have to be sorted and
// must not overlap, or the binary search below would miss some.
void QXEmoticonsLabelDataSource::appendRun(QXRefactoredText& out, QStringView line, qsizetype from, qsizetype length,
                                           const QList<ui::Range>& webAddresses, qreal width) const
{
    QStringView run = line.mid(from, length);
    qsizetype at = from;
    // Every piece takes at least one character, so even a width nothing fits ends.
    // The last piece's length guesses the next one's: a long word is cut with a few measurements
    // of one line each.
    qsizetype lastLength = 0;
    while (!run.isEmpty()) {
        qreal pieceWidth = 0;
        QString piece = stringClippedToWidthWithMeasure(run, width, measure_, &pieceWidth, lastLength);
        if (piece.isEmpty()) {
            const qsizetype one = run.size() > 1 && run[0].isHighSurrogate() && run[1].isLowSurrogate() ? 2 : 1;
            piece = run.left(one).toString();
            pieceWidth = measure_.widthOf(piece);
        }
        run = run.mid(piece.size());
        lastLength = piece.size();
        // A piece of a web address (a long one is cut into several) opens the whole address;
        // the addresses are in order, so the first that ends inside or after the piece leads.
        const qsizetype end = at + piece.size();
        std::vector<QXRefactoredLink> links;
        auto address = std::partition_point(webAddresses.cbegin(), webAddresses.cend(),
                                            [at](const ui::Range& range) { return range.end() <= at; });
        for (; address != webAddresses.cend() && address->location < end; ++address) {
            // Positions in a link count from the start of the piece. For an address at 10 of
            // length 20 and pieces that start at 8 and 20, the first piece gets from 2 and length
            // 10, the second from 0 and length 10, and both carry the full address.
            const qsizetype linkFrom = std::max(address->location, at);
            links.push_back({linkFrom - at, std::min(address->end(), end) - linkFrom,
                             line.mid(address->location, address->length).toString()});
        }
        at = end;
        out.push_back(QXRefactoredTextElement::piece(piece, pieceWidth, std::move(links)));
    }
}

std::shared_ptr<const QXRefactoredText> QXEmoticonsLabelDataSource::refactoredTextForWidth(const QString& text,
                                                                                          qreal width)
{
    width = adjustedWidth(width);
    const bool enabled = emoticonsEnabled();
    auto& cache = refactoredCache_[enabled ? 1 : 0];
    const CacheKey key{text, width};
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return found.value();

    const QRegularExpression& expression = pattern();
    const QHash<QString, std::shared_ptr<QXEmoticon>> table =
        enabled ? textImagePairsDictionary() : QHash<QString, std::shared_ptr<QXEmoticon>>();
    auto result = std::make_shared<QXRefactoredText>();
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Splitting gives at least one line even for an empty text, so the pop_back after the loop has
    // a line break to remove.
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString subject = matchableText(line);
        const QStringView view(line);
        const Addresses addresses(subject);
        // End of the last match that was used. A skipped match leaves it where it is, so its
        // characters join the next stretch of text. With :) as a code, "hi :) you" gives the piece
        // hi, the emoticon and the piece you.
        qsizetype separatorEnd = 0;
        QRegularExpressionMatchIterator matches = expression.globalMatch(subject);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QStringView matched = match.capturedView();
            if (matched.isEmpty())
                continue;
            if (matched.compare(kHttpStart, Qt::CaseInsensitive) == 0
                || matched.compare(kHttpsStart, Qt::CaseInsensitive) == 0)
                continue;
            const qsizetype start = match.capturedStart();
            if (Addresses::overlapped(addresses.kept, start, match.capturedEnd()))
                continue; // a code inside a web or e-mail address is part of the address
            std::shared_ptr<QXEmoticon> emoticon;
            // A match of one character that is not in the table is taken for white space: it
            // leaves emoticon null, ends the stretch before it and is itself dropped.
            if (const auto found = table.constFind(matched.toString().toLower()); found != table.constEnd())
                emoticon = found.value();
            else if (matched.size() > 1)
                continue; // not a code after all (case folding): it stays in the text
            if (start > separatorEnd)
                appendRun(*result, view, separatorEnd, start - separatorEnd, addresses.web, width);
            if (emoticon)
                result->push_back(QXRefactoredTextElement::emoticonElement(emoticon));
            separatorEnd = match.capturedEnd();
        }
        if (separatorEnd < view.size())
            appendRun(*result, view, separatorEnd, view.size() - separatorEnd, addresses.web, width);
        result->push_back(QXRefactoredTextElement::lineBreak());
    }
    // Breaks separate lines and do not end them, so the one after the last line goes: two lines of
    // one word each give a piece, a break and a piece.
    result->pop_back();
    // Built element by element, the list would keep up to twice its room for good.
    result->shrink_to_fit();

    if (cache.size() >= kCacheLimit)
        cache.clear();
    cache.insert(key, result);
    return result;
}

QList<qreal> QXEmoticonsLabelDataSource::lineHeightsForRefactoredTextFontWidth(const QXRefactoredText& text,
                                                                              const ui::Font& font, qreal width)
{
    width = adjustedWidth(width);
    const CacheKey key{descriptionOfRefactoredText(text), width};
    if (const auto found = lineHeightsCache_.constFind(key); found != lineHeightsCache_.constEnd())
        return found.value();
    const QList<qreal> heights = font == measure_.font()
                                     ? calculateLineHeights(text, measure_, width)
                                     : calculateLineHeights(text, QXTextMeasure(font), width);
    if (lineHeightsCache_.size() >= kCacheLimit)
        lineHeightsCache_.clear();
    lineHeightsCache_.insert(key, heights);
    return heights;
}

QList<qreal> QXEmoticonsLabelDataSource::calculateLineHeightsForRefactoredTextFontWidth(const QXRefactoredText& text,
                                                                                       const ui::Font& font,
                                                                                       qreal width)
{
    return calculateLineHeights(text, QXTextMeasure(font), width);
}

QList<qreal> QXEmoticonsLabelDataSource::calculateLineHeights(const QXRefactoredText& text,
                                                              const QXTextMeasure& measure, qreal width)
{
    const qreal blank = measure.widthOf(QStringLiteral(" "));
    // The first line starts at 0 and grows with its elements, so an empty text gives a single
    // height of 0. A line after a break starts at the font's line height, which is what an empty
    // line keeps.
    QList<qreal> heights{0};
    qreal x = 0;
    for (const QXRefactoredTextElement& element : text) {
        if (element.isLineBreak()) {
            x = 0;
            heights.append(measure.lineHeight());
            continue;
        }
        const QSizeF size = element.isEmoticon()
                                ? element.emoticon->frameSize()
                                : QSizeF(measure.widthOfPiece(element.text, element.width, refactoringFont()),
                                         measure.lineHeight());
        qreal right = x + size.width();
        // An element that does not fit opens a new line and sets its first height. With width 100,
        // a blank of 3 and pieces of 60 and 50, the second would end at 113 and so moves down. An
        // element wider than the whole width does this even at x 0. The label's drawRect breaks by
        // the same rule, and the two must agree.
        if (right > width) {
            heights.append(size.height());
            right = size.width();
        } else {
            heights.last() = std::max(heights.last(), size.height());
        }
        // The blank stands for the white space dropped when the text was cut; it is added after
        // every element, also where the text had none.
        x = right + blank;
    }
    return heights;
}
