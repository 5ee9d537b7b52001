#include "modules/archive/QXArchiveChatsChat.h"

void QXArchiveChatsChat::setInterlocutors(const Interlocutors& interlocutors)
{
    interlocutors_ = interlocutors;
}

QList<qint64> QXArchiveChatsChat::qxNumbers() const
{
    QList<qint64> numbers;
    for (const auto& interlocutor : interlocutors_)
        if (interlocutor->qxNumber())
            numbers << *interlocutor->qxNumber();
    return numbers;
}
