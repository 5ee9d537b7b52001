#include "tests/peer/DemoOffers.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <utility>

namespace peer {

DemoOffers::DemoOffers(const QString& folder, std::function<bool()> screenBusy)
    : file_(folder.isEmpty() ? QString() : folder + QStringLiteral("/offers-raised")), screenBusy_(std::move(screenBusy))
{
    if (QFile kept(file_); !file_.isEmpty() && kept.open(QIODevice::ReadOnly))
        for (const QByteArray& line : kept.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                raised_.insert(QString::fromUtf8(line.trimmed()));
}

void DemoOffers::noteRaised(const QString& offer)
{
    raised_.insert(offer);
    if (file_.isEmpty())
        return;
    QByteArray lines;
    for (const QString& one : std::as_const(raised_))
        lines += one.toUtf8() + '\n';
    if (QSaveFile kept(file_); !kept.open(QIODevice::WriteOnly) || kept.write(lines) < 0 || !kept.commit())
        std::fprintf(stderr, "qx-demo-server: cannot write %s\n", qPrintable(file_));
}

} // namespace peer
