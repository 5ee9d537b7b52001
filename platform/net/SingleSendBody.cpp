/*
 * Presents an in-memory buffer or a file as one read-only device, source_ being opened before the
 * device itself.
 */
#include "platform/net/SingleSendBody.h"

#include <QBuffer>
#include <QFile>

namespace net::access {

SingleSendBody::SingleSendBody(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    source_ = std::move(buffer);
    open(QIODevice::ReadOnly);
}

SingleSendBody::SingleSendBody(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        // Returning here leaves source_ null and this device unopened, so size() gives 0 and
        // readData() -1.
        setErrorString(file->errorString());
        return;
    }
    source_ = std::move(file);
    open(QIODevice::ReadOnly);
}

SingleSendBody::~SingleSendBody() = default;

qint64 SingleSendBody::size() const
{
    return source_ ? source_->size() : 0;
}

qint64 SingleSendBody::readData(char* data, qint64 maxSize)
{
    // source_ keeps a position of its own, so it is aligned first: with pos() at 4096, reading
    // starts at its byte 4096.
    if (!source_ || !source_->seek(pos()))
        return -1;
    return source_->read(data, maxSize);
}

qint64 SingleSendBody::writeData(const char*, qint64)
{
    return -1;
}

} // namespace net::access
