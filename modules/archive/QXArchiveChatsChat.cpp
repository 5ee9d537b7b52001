/*
 * Keeps a placeholder's partners and reads their numbers afresh from the shared partner objects.
 */
#include "modules/archive/QXArchiveChatsChat.h"

void QXArchiveChatsChat::setInterlocutors(const Interlocutors& interlocutors)
{
    interlocutors_ = interlocutors;
}

QList<qint64> QXArchiveChatsChat::qxNumbers() const
{
    QList<qint64> numbers;
    for (const auto& interlocutor : interlocutors_)
        if (interlocutor && interlocutor->qxNumber())
            numbers << *interlocutor->qxNumber();
    return numbers;
}

std::optional<qint64> QXArchiveChatsChat::anyQXNumber() const
{
    // Asks the first partner only: if it has no number, the answer is none.
    if (interlocutors_.empty() || !interlocutors_.front())
        return std::nullopt;
    return interlocutors_.front()->qxNumber();
}
