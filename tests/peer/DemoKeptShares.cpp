#include "tests/peer/DemoKeptShares.h"

#include "tests/peer/DemoState.h"
#include "tests/peer/EdiscService.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

namespace peer {

namespace {

const QString kAcceptedShares = QStringLiteral("acceptedShares");

QJsonObject nodeRecord(const QString& path, const EdiscService::Node& node)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("entry"), node.entry},
            {QStringLiteral("content"), QString::fromLatin1(node.content.toBase64())}};
}

} // namespace

DemoKeptShares::DemoKeptShares(DemoState& state, EdiscService& edisc) : state_(state), edisc_(edisc)
{
}

void DemoKeptShares::takeKeptShares()
{
    const QJsonValue kept = state_.section(kAcceptedShares);
    bool readable = kept.isUndefined() || kept.isArray();
    for (const QJsonValue& value : kept.toArray()) {
        const QJsonObject share = value.toObject();
        const QString id = share.value(QStringLiteral("id")).toString();
        const QJsonArray nodes = share.value(QStringLiteral("nodes")).toArray();
        if (id.isEmpty() || nodes.isEmpty()) {
            readable = false;
            continue;
        }
        edisc_.addShareInvitation(id, share.value(QStringLiteral("invitation")).toObject());
        // Kept parents before children, as the e-disc listed them.
        for (const QJsonValue& node : nodes) {
            const QJsonObject record = node.toObject();
            const QString path = record.value(QStringLiteral("path")).toString();
            const QJsonObject entry = record.value(QStringLiteral("entry")).toObject();
            if (path.isEmpty() || entry.value(QStringLiteral("node_type")).toString().isEmpty()) {
                readable = false;
                continue;
            }
            edisc_.restoreNode(path, entry, QByteArray::fromBase64(record.value(QStringLiteral("content")).toString().toLatin1()));
        }
    }
    if (!readable)
        std::fprintf(stderr, "qx-demo-server: some kept shared folders cannot be read and are left out\n");
    edisc_.onShareAccepted = [this](const QString& invitationId, const QString& link) { keep(invitationId, link); };
}

void DemoKeptShares::keep(const QString& invitationId, const QString& link)
{
    // The shared folder as its name slot holds it, and the link the account made to it.
    const QString root = QStringLiteral("/share,%1/").arg(invitationId);
    QJsonArray nodes;
    const auto& all = edisc_.nodes();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.key().startsWith(root))
            nodes.append(nodeRecord(it.key(), it.value()));
    if (const auto found = all.constFind(link); found != all.cend())
        nodes.append(nodeRecord(link, found.value()));
    QJsonArray shares;
    for (const QJsonValue& value : state_.section(kAcceptedShares).toArray())
        if (value.toObject().value(QStringLiteral("id")).toString() != invitationId)
            shares.append(value);
    shares.append(QJsonObject{{QStringLiteral("id"), invitationId},
                              {QStringLiteral("invitation"), edisc_.shareInvitation(invitationId)},
                              {QStringLiteral("nodes"), nodes}});
    state_.setSection(kAcceptedShares, shares);
}

} // namespace peer
