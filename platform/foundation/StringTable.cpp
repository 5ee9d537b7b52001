/*
 * Turns a text of quoted key and value pairs into a hash and answers lookups from it. Bytes are
 * decoded first, then a parser fills a separate hash, which becomes the table only once the whole
 * text has been read. The application's own table is built this way on first use and shared from
 * then on.
 */
#include "platform/foundation/StringTable.h"

#include "platform/foundation/Log.h"
#include "resources/QXResources.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace fnd {

namespace {

const QString kMainTablePath = QStringLiteral(":/strings/Localizable.strings");

// A recursive-descent reader over the decoded text; every failure carries the line it was
// found on so a broken bundled table is easy to mend.
class Parser {
public:
    explicit Parser(const QString& text) : text_(text) {}

    // Reads key, "=", value and ";" in turn until the text ends. `out` is filled along the way, so
    // after a failure it may hold the entries before the bad one and the caller must drop it. A
    // text of nothing but blanks and comments is a valid, empty table.
    bool parse(QHash<QString, QString>& out)
    {
        // skipBlank is also true at the end of the text, hence the separate atEnd test; false
        // means a comment was left open.
        while (skipBlank()) {
            if (atEnd())
                return true;
            std::optional<QString> key = quoted();
            if (!key)
                return false;
            if (!skipBlank() || !expect(u'='))
                return false;
            if (!skipBlank())
                return false;
            std::optional<QString> value = quoted();
            if (!value)
                return false;
            if (!skipBlank() || !expect(u';'))
                return false;
            out.insert(*key, *value);
        }
        return false;
    }

    QString error() const { return error_; }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Past the end this gives a null character, which matches no token, so looking ahead needs no
    // bounds check of its own.
    QChar peek(qsizetype ahead = 0) const
    {
        return pos_ + ahead < text_.size() ? text_.at(pos_ + ahead) : QChar();
    }

    // Keeps the first failure and always returns false, so a caller can report and give up in one
    // statement.
    bool fail(const QString& what)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("line %1: %2").arg(line_).arg(what);
        return false;
    }

    // Counts a line as its newline is passed. The caller makes sure that a character is left.
    void advance()
    {
        if (text_.at(pos_) == u'\n')
            ++line_;
        ++pos_;
    }

    // Skips white space and comments; false only on an unterminated block comment.
    bool skipBlank()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                advance();
            } else if (c == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    advance();
            } else if (c == u'/' && peek(1) == u'*') {
                const int startLine = line_;
                advance();
                advance();
                while (!atEnd() && !(peek() == u'*' && peek(1) == u'/'))
                    advance();
                if (atEnd()) {
                    // Names the line where the comment opened, as the last line of the text would
                    // not help to find it.
                    line_ = startLine;
                    return fail(QStringLiteral("unterminated comment"));
                }
                advance();
                advance();
            } else {
                return true;
            }
        }
        return true;
    }

    bool expect(char16_t c)
    {
        if (atEnd() || peek() != c)
            return fail(QStringLiteral("expected '%1'").arg(QChar(c)));
        advance();
        return true;
    }

    std::optional<char16_t> hexUnit()
    {
        if (pos_ + 4 > text_.size()) {
            fail(QStringLiteral("short \\u escape"));
            return std::nullopt;
        }
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t d = peek().unicode();
            int digit = -1;
            if (d >= u'0' && d <= u'9')
                digit = d - u'0';
            else if (d >= u'a' && d <= u'f')
                digit = d - u'a' + 10;
            else if (d >= u'A' && d <= u'F')
                digit = d - u'A' + 10;
            if (digit < 0) {
                fail(QStringLiteral("bad \\u escape"));
                return std::nullopt;
            }
            unit = char16_t(unit * 16 + digit);
            // A digit is never a newline, so the position can move without advance() and its line
            // count.
            ++pos_;
        }
        return unit;
    }

    // Returns the unescaped content and leaves the position after the closing quote. A newline
    // inside the quotes is kept as part of the text.
    std::optional<QString> quoted()
    {
        if (!expect(u'"'))
            return std::nullopt;
        const int startLine = line_;
        QString out;
        while (true) {
            if (atEnd()) {
                line_ = startLine;
                fail(QStringLiteral("unterminated string"));
                return std::nullopt;
            }
            const QChar c = peek();
            advance();
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd())
                continue; // reported as unterminated on the next turn
            const QChar e = peek();
            advance();
            switch (e.unicode()) {
            case u'"': out.append(u'"'); break;
            case u'\\': out.append(u'\\'); break;
            case u'n': out.append(u'\n'); break;
            case u't': out.append(u'\t'); break;
            case u'r': out.append(u'\r'); break;
            case u'u': {
                const std::optional<char16_t> unit = hexUnit();
                if (!unit)
                    return std::nullopt;
                if (QChar::isHighSurrogate(*unit)) {
                    if (peek() != u'\\' || peek(1) != u'u') {
                        fail(QStringLiteral("unpaired surrogate"));
                        return std::nullopt;
                    }
                    pos_ += 2;
                    const std::optional<char16_t> low = hexUnit();
                    if (!low)
                        return std::nullopt;
                    if (!QChar::isLowSurrogate(*low)) {
                        fail(QStringLiteral("unpaired surrogate"));
                        return std::nullopt;
                    }
                    out.append(QChar(*unit));
                    out.append(QChar(*low));
                } else if (QChar::isLowSurrogate(*unit) || *unit == 0) {
                    fail(QStringLiteral("bad \\u escape"));
                    return std::nullopt;
                } else {
                    out.append(QChar(*unit));
                }
                break;
            }
            default:
                fail(QStringLiteral("unknown escape \\%1").arg(e));
                return std::nullopt;
            }
        }
    }

    // Held by reference, so the text must outlive the parser; loadData keeps both as locals, the
    // text declared first.
    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    QString error_;
};

} // namespace

bool StringTable::loadFile(const QString& path, QString* error)
{
    // Cleared before the file is opened, so that a failed open also leaves an empty table rather
    // than the previous one.
    entries_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    return loadData(file.readAll(), error);
}

bool StringTable::loadData(const QByteArray& utf8, QString* error)
{
    entries_.clear();
    // Stateless makes a sequence cut off at the end of the data an error, instead of being held
    // back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("not valid UTF-8");
        return false;
    }
    // A byte order mark still in the text is neither blank nor a quote, so the parser would fail
    // on the first entry.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    QHash<QString, QString> parsed;
    Parser parser(text);
    if (!parser.parse(parsed)) {
        if (error)
            *error = parser.error();
        return false;
    }
    // Reached only after a full parse, so a broken text never leaves part of its entries behind.
    entries_ = std::move(parsed);
    return true;
}

QString StringTable::lookup(const QString& key) const
{
    const auto found = entries_.constFind(key);
    return found == entries_.constEnd() ? key : *found;
}

const StringTable& StringTable::main()
{
    // Built once, by the first caller, even when several threads arrive together. The resources
    // are set up before the load because the path lies inside them. A failed load is logged and
    // its empty table kept for good, with no second try, so each lookup then gives back its key.
    static const StringTable table = [] {
        qxInitResources();
        StringTable loaded;
        QString error;
        if (!loaded.loadFile(kMainTablePath, &error))
            qCWarning(lcQX) << "string table unreadable, texts are shown untranslated:" << error;
        return loaded;
    }();
    return table;
}

QString localizedString(const QString& key)
{
    return StringTable::main().lookup(key);
}

} // namespace fnd
