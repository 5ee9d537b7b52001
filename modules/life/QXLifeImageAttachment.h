/*
 * Holds the addresses of one picture in several sizes and answers the base class's questions for a
 * normal and a retina address by looking up two fixed sizes. The event code reads these through
 * the base type when it derives its thumbnails.
 */
#pragma once

#include "modules/life/QXLifeAttachment.h"

#include <QMap>

// An image attachment: its picture in several sizes, keyed "80x60", "180x135"…
class QXLifeImageAttachment : public QXLifeAttachment {
public:
    // Both keys are matched as exact text against those in the service's "src" object; another
    // spelling finds nothing.
    static inline const QString kThumbnailSize = QStringLiteral("80x60");
    static inline const QString kRetinaThumbnailSize = QStringLiteral("180x135");

    explicit QXLifeImageAttachment(const QJsonObject& json);

    // Never filled from the service.
    const std::optional<QString>& src() const { return src_; }
    // Setting this does not change sourceURL, which reads srcDictionary_.
    void setSrc(std::optional<QString> value) { src_ = std::move(value); }
    const std::optional<QString>& body() const { return body_; }
    void setBody(std::optional<QString> value) { body_ = std::move(value); }
    // The picture's alternative text.
    const std::optional<QString>& atl() const { return atl_; }
    void setAtl(std::optional<QString> value) { atl_ = std::move(value); }
    const std::optional<QMap<QString, QString>>& srcDictionary() const { return srcDictionary_; }
    void setSrcDictionary(std::optional<QMap<QString, QString>> value) { srcDictionary_ = std::move(value); }

    std::optional<QString> sourceURL() const override { return sizeURL(kThumbnailSize); }
    std::optional<QString> retinaSourceURL() const override { return sizeURL(kRetinaThumbnailSize); }

private:
    // Gives nothing both when the map is unset and when it lacks the size; no other size is tried
    // instead.
    std::optional<QString> sizeURL(const QString& size) const;

    std::optional<QString> src_;
    std::optional<QString> body_;
    std::optional<QString> atl_;
    std::optional<QMap<QString, QString>> srcDictionary_;
};
