/*
 * Appends one person's number as a query to the index address and opens it.
 */
#include "modules/archive/QXArchiveCaller.h"

#include <QUrl>

bool QXArchiveCaller::archiveForInterlocutor(qint64 interlocutor)
{
    return openURL(QUrl(indexURL().toString() + QStringLiteral("?index_interlocutorID=%1").arg(interlocutor)));
}
