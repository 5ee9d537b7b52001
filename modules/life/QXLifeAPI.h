#pragma once

#include "modules/life/QXLifeComment.h"
#include "modules/life/QXLifeEvent.h"
#include "modules/life/QXLifeLike.h"

#include <QList>
#include <QString>

#include <optional>

// Request types of the life feed (each text is its own name), in the order they are registered.
inline const QString kQXLifeAPIGetRankChannel = QStringLiteral("kQXLifeAPIGetRankChannel");
inline const QString kQXLifeAPIPostLike = QStringLiteral("kQXLifeAPIPostLike");
inline const QString kQXLifeAPIPostComment = QStringLiteral("kQXLifeAPIPostComment");
inline const QString kQXLifeAPIPostEvent = QStringLiteral("kQXLifeAPIPostEvent");
inline const QString kQXLifeAPIGetComments = QStringLiteral("kQXLifeAPIGetComments");
inline const QString kQXLifeAPIGetLikes = QStringLiteral("kQXLifeAPIGetLikes");
inline const QString kQXLifeAPIGetEvent = QStringLiteral("kQXLifeAPIGetEvent");

// Parameter keys.
inline const QString kQXLifeAPIUINParam = QStringLiteral("UIN");
inline const QString kQXLifeAPIIncludeFlagsParam = QStringLiteral("includeFlags");
inline const QString kQXLifeAPILimitParam = QStringLiteral("limit");
inline const QString kQXLifeAPILastIdParam = QStringLiteral("lastId");
inline const QString kQXLifeAPIEventIdParam = QStringLiteral("eventId");
inline const QString kQXLifeAPITypeIdParam = QStringLiteral("typeId");
inline const QString kQXLifeAPIBodyParam = QStringLiteral("body");
inline const QString kQXLifeAPIEventClassParam = QStringLiteral("eventClass");
inline const QString kQXLifeAPIMessageParam = QStringLiteral("message");
inline const QString kQXLifeAPIParseAttachmentsParam = QStringLiteral("parseAttachments");

// Results of the reading requests. An answer without a "result" object gives the empty form
// (the list absent); the event request gives a null event instead.
struct QXLifeEventsResult {
    std::optional<QList<QXLifeEventPtr>> events;
};
struct QXLifeCommentsResult {
    std::optional<QList<QXLifeComment>> comments;
};
struct QXLifeLikesResult {
    std::optional<QList<QXLifeLike>> likes;
};
