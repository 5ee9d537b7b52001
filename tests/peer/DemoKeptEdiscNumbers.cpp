#include "tests/peer/DemoKeptEdiscNumbers.h"

#include "tests/peer/DemoEdiscTraces.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/EdiscService.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace peer {

namespace {

const QString kEdiscNumbers = QStringLiteral("ediscNumbers");
const QString kNextTicket = QStringLiteral("nextTicket");
const QString kNextPublicLink = QStringLiteral("nextPublicLink");

} // namespace

DemoKeptEdiscNumbers::DemoKeptEdiscNumbers(DemoState& state, EdiscService& edisc) : state_(state), edisc_(edisc)
{
}

void DemoKeptEdiscNumbers::takeKeptNumbers()
{
    if (const QJsonValue kept = state_.section(kEdiscNumbers); !kept.isUndefined()) {
        const auto ticket = keptNumber<int>(kept.toObject().value(kNextTicket), 1);
        // Past the most a demo gives, a number is damage: taken, the counter would overflow.
        const auto publicLink = keptNumber<int>(kept.toObject().value(kNextPublicLink), 1, kMostPublicLinks + 1);
        // Each number on its own: one that cannot be read does not take the other with it.
        edisc_.setNextNumbers(std::max(edisc_.nextTicketNumber(), ticket.value_or(0)),
                              std::max(edisc_.nextPublicLinkNumber(), publicLink.value_or(0)));
        if (!ticket || !publicLink)
            std::fprintf(stderr, "qx-demo-server: the kept e-disc numbers cannot be read, the service's own are used\n");
    }
    edisc_.onNumberGiven = [this] { keep(); };
    edisc_.reserveNumbers = [this](int nextTicket, int nextPublicLink) {
        keep(nextTicket, nextPublicLink);
        // The record says on the standard error when it starts failing.
        return state_.keepNow(kEdiscNumbers);
    };
}

void DemoKeptEdiscNumbers::raisePastPublicLink(int publicLink)
{
    if (publicLink < edisc_.nextPublicLinkNumber())
        return;
    edisc_.setNextNumbers(edisc_.nextTicketNumber(), publicLink + 1);
    keep();
}

void DemoKeptEdiscNumbers::keep()
{
    keep(edisc_.nextTicketNumber(), edisc_.nextPublicLinkNumber());
}

void DemoKeptEdiscNumbers::keep(int nextTicket, int nextPublicLink)
{
    state_.setSection(kEdiscNumbers, QJsonObject{{kNextTicket, nextTicket}, {kNextPublicLink, nextPublicLink}});
}

} // namespace peer
