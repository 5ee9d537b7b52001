#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscSentFile.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"


QVariantMap QXEdiscManager::parametersOfQuery(const QString& query)
{
    QVariantMap parameters;
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        parameters.insert(qxStringByReplacingPercentEscapes(parts.at(0)), qxStringByReplacingPercentEscapes(parts.at(1)));
    }
    return parameters;
}

std::shared_ptr<QXEdiscSentFile> QXEdiscManager::processURLInViewController(
    const QString& link, const std::shared_ptr<ui::ViewController>& viewController)
{
    const qsizetype question = link.indexOf(QLatin1Char('?'));
    const qsizetype scheme = link.indexOf(QStringLiteral("://"));
    const QString query = question >= 0 ? link.mid(question + 1) : scheme >= 0 ? link.mid(scheme + 3) : link;
    const QVariantMap parameters = parametersOfQuery(query);
    const QString mode = parameters.value(QStringLiteral("index_mode")).toString();
    const QString ticketId = parameters.value(QStringLiteral("index_ticketId")).toString();
    const QString fileName = parameters.value(QStringLiteral("index_fileName")).toString();
    const auto record = sentFileForTicketId(ticketId);
    // A record still in state 0 stands only for the ticket being asked for.
    if (record && record->state() != QXEdiscSentFileStateNone) {
        // The tap is the user's acceptance: no question is asked.
        if (record->state() == QXEdiscSentFileStateAwaitingDecision)
            shouldReceiveFileForTicket(true, record->ticketId());
        else
            record->showInViewController(viewController);
    } else if (!mode.isEmpty()) {
        requestSentFileWithTicketMode(fileName, ticketId, mode);
    }
    return record;
}

std::shared_ptr<QXEdiscSentFile>
QXEdiscManager::processArchiveURLStringInViewController(const QString& text,
                                                        const std::shared_ptr<ui::ViewController>& viewController)
{
    const QVariantMap parameters = parametersOfQuery(text);
    // The address arrives escaped once more than the other values.
    const QString address = qxStringByReplacingPercentEscapes(parameters.value(QStringLiteral("fileUrl")).toString());
    const auto record = sentFileForUrl(address);
    // Until its entry has come, the record only stands for the question about it.
    if (record && record->state() != QXEdiscSentFileStateNone)
        record->showInViewController(viewController);
    return record;
}
