/*
 * Cuts a growing byte buffer into request heads and bodies. Bytes go in through add; takeHead
 * checks and removes a head and sets bodyLeft_ from its length, and takeBody counts that down. No
 * further head comes out until the count is 0, so a body must be drained or the requests behind it
 * wait. The first fault is final: nothing resets it, and later bytes are dropped.
 */
#include "tests/peer/web/HttpRequestReader.h"

#include <QByteArrayView>

#include <algorithm>

namespace peer {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible characters and spaces: no control character (a NUL, a lone CR) reaches a value.
bool isFieldText(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || u >= 0x20;
    }) && !text.contains('\x7f');
}

// Digits only: a sign, a space inside or a list such as "5, 5" gives no value.
std::optional<qint64> contentLength(QByteArrayView value)
{
    // Eighteen digits stay below what a qint64 holds.
    if (value.isEmpty() || value.size() > 18)
        return std::nullopt;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        length = length * 10 + (c - '0');
    }
    return length;
}

} // namespace

void HttpRequestReader::add(const QByteArray& bytes)
{
    if (fault_ != Fault::None)
        return;
    buffer_ += bytes;
}

void HttpRequestReader::consume(qsizetype bytes)
{
    // Removing the front moves the rest, so it waits until more than half is used: with 100 bytes,
    // start_ at 40 and 20 more taken, 60 passes 50 and the last 40 bytes move to the front.
    start_ += bytes;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > buffer_.size() / 2) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
}

std::optional<HttpRequestReader::Head> HttpRequestReader::takeHead()
{
    if (fault_ != Fault::None || bodyLeft_ > 0)
        return std::nullopt;
    // Empty lines before a request line are allowed (a client ending its last body with CRLF).
    while (buffer_.size() - start_ >= 2 && buffer_.at(start_) == '\r' && buffer_.at(start_ + 1) == '\n')
        consume(2);
    // This view borrows buffer_, so parseHead copies what it keeps before consume can move or
    // clear the bytes.
    const QByteArrayView rest = QByteArrayView(buffer_).sliced(start_);
    const qsizetype end = rest.indexOf("\r\n\r\n");
    if (end < 0) {
        // An unfinished head is measured too, so a client that never sends the empty line is
        // stopped.
        if (rest.size() > kMostHead)
            fault_ = Fault::HeadTooLarge;
        return std::nullopt;
    }
    if (end + 4 > kMostHead) {
        fault_ = Fault::HeadTooLarge;
        return std::nullopt;
    }
    std::optional<Head> head = parseHead(rest.first(end));
    if (!head)
        return std::nullopt;
    consume(end + 4);
    bodyLeft_ = head->bodyLength;
    return head;
}

std::optional<HttpRequestReader::Head> HttpRequestReader::parseHead(QByteArrayView text)
{
    const auto bad = [this](Fault fault = Fault::BadHead) {
        fault_ = fault;
        return std::nullopt;
    };
    Head head;
    qsizetype lineEnd = text.indexOf("\r\n");
    const QByteArrayView requestLine = lineEnd < 0 ? text : text.first(lineEnd);
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // Needs a method, then a target between two separate spaces. "GET / HTTP/1.1" has its spaces
    // at 3 and 5 and passes; with the "/" left out they stand at 3 and 4, the target is empty and
    // the line is refused.
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1)
        return bad();
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || version.size() != 8 || !version.startsWith("HTTP/1.") || (version.back() != '0' && version.back() != '1'))
        return bad();
    if ((!target.startsWith('/') && target != "*")
        || !std::all_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != '\x7f'; }))
        return bad();
    head.method = method.toByteArray();
    head.target = target.toByteArray();

    std::optional<qint64> length;
    // lineEnd is the break before the next header line. The head came without its closing empty
    // line, so the last header runs to the end of the text, which leaves lineEnd at -1 and stops
    // the loop.
    while (lineEnd >= 0) {
        const qsizetype from = lineEnd + 2;
        lineEnd = text.indexOf("\r\n", from);
        const QByteArrayView line = text.sliced(from, (lineEnd < 0 ? text.size() : lineEnd) - from);
        const qsizetype colon = line.indexOf(':');
        // No space before the colon, no line folded onto the one before.
        if (colon <= 0 || !isToken(line.first(colon)))
            return bad();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (!isFieldText(value))
            return bad();
        const QByteArray name = line.first(colon).toByteArray();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> declared = contentLength(value);
            // Two lengths that differ leave the body's end unknown.
            if (!declared || (length && *length != *declared))
                return bad();
            length = declared;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            return bad(Fault::Unsupported);
        } else if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            head.expectsContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        }
        head.headers.append({name, value.toByteArray()});
    }
    head.bodyLength = length.value_or(0);
    return head;
}

QByteArray HttpRequestReader::takeBody(qint64 most)
{
    // The smallest of three limits: with 10 bytes of body left, 4 buffered and most at 100, a
    // piece of 4 comes out and 6 stay due. Bytes past the body belong to the next request and stay
    // buffered.
    const qint64 size = std::min({most, bodyLeft_, qint64(buffer_.size() - start_)});
    if (size <= 0)
        return {};
    QByteArray piece = buffer_.mid(start_, size);
    consume(size);
    bodyLeft_ -= size;
    return piece;
}

} // namespace peer
