#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

// What an event carries: a text (title, body, link) or an image. The factory gives the kind the
// JSON "type" names and nothing for any other type.
class QXLifeAttachment {
public:
    virtual ~QXLifeAttachment();

    static std::shared_ptr<QXLifeAttachment> attachmentWithJSON(const QJsonObject& json);

    const std::optional<QString>& type() const { return type_; }
    void setType(std::optional<QString> value) { type_ = std::move(value); }
    const std::optional<QString>& title() const { return title_; }
    void setTitle(std::optional<QString> value) { title_ = std::move(value); }
    const std::optional<QString>& link() const { return link_; }
    void setLink(std::optional<QString> value) { link_ = std::move(value); }

    // Only an image answers these.
    virtual std::optional<QString> sourceURL() const { return std::nullopt; }
    virtual std::optional<QString> retinaSourceURL() const { return std::nullopt; }

protected:
    // Sets only the type.
    explicit QXLifeAttachment(const QJsonObject& json);

private:
    std::optional<QString> type_;
    std::optional<QString> title_;
    std::optional<QString> link_;
};
