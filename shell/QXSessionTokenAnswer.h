#pragma once

#include <QByteArrayView>
#include <QString>

// The account pages' session token: the text under "result" → "token" of the answer's JSON.
// Empty when the answer is not JSON, has no such text or the text is empty.
struct QXSessionTokenAnswer {
    static QString tokenFromAnswer(QByteArrayView answer);
};
