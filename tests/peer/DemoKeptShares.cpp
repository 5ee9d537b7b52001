#include "tests/peer/DemoKeptShares.h"

#include "tests/peer/DemoState.h"
#include "tests/peer/EdiscService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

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

// The folders between a root of the own files ("/me/file/user") and the node at `path`,
// outermost first.
QStringList foldersAbove(const QString& path)
{
    const QString own = QStringLiteral("/me/file/");
    const QStringList segments = path.mid(own.size()).split(QLatin1Char('/'));
    QStringList folders;
    QString folder = own + segments.first();
    for (qsizetype i = 1; i + 1 < segments.size(); ++i) {
        folder += QLatin1Char('/') + segments.at(i);
        folders.append(folder);
    }
    return folders;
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
            const QString type = entry.value(QStringLiteral("node_type")).toString();
            if (path.isEmpty() || type.isEmpty()) {
                readable = false;
                continue;
            }
            // A folder the link lies in that this run made already (one of the demo's own).
            if (type == QStringLiteral("folder") && edisc_.nodes().contains(path))
                continue;
            edisc_.restoreNode(path, entry, QByteArray::fromBase64(record.value(QStringLiteral("content")).toString().toLatin1()));
        }
    }
    if (!readable)
        std::fprintf(stderr, "qx-demo-server: some kept shared folders cannot be read and are left out\n");
    edisc_.onTreeChanged = [this] { keep(); };
    // A share accepted, or a link to one moved or deleted, is answered only once the record
    // has it as the own files' index has the rest: a restart then finds what the user was told.
    edisc_.keepChanges = [this, files = std::move(edisc_.keepChanges)] {
        return (!files || files()) && state_.keepNow(kAcceptedShares);
    };
}

void DemoKeptShares::keep()
{
    // Each share by the links to it in the own files: the links, then the shared folder as its
    // name slot holds it.
    const auto& all = edisc_.nodes();
    QMap<QString, QJsonArray> links;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (!it.key().startsWith(QStringLiteral("/me/file/"))
            || it->entry.value(QStringLiteral("node_type")).toString() != QStringLiteral("symlink"))
            continue;
        const QString slot =
            it->entry.value(QStringLiteral("symlink_metadata")).toObject().value(QStringLiteral("name_slot")).toString();
        if (!slot.startsWith(QStringLiteral("share,")))
            continue;
        // The folders the user put the link in come back with it, parents first.
        QJsonArray& nodes = links[slot.mid(QStringLiteral("share,").size())];
        for (const QString& folder : foldersAbove(it.key()))
            if (const auto parent = all.constFind(folder); parent != all.cend())
                nodes.append(nodeRecord(folder, parent.value()));
        nodes.append(nodeRecord(it.key(), it.value()));
    }
    QJsonArray shares;
    for (auto share = links.cbegin(); share != links.cend(); ++share) {
        QJsonArray nodes;
        const QString root = QStringLiteral("/share,%1/").arg(share.key());
        for (auto it = all.lowerBound(root); it != all.cend() && it.key().startsWith(root); ++it)
            nodes.append(nodeRecord(it.key(), it.value()));
        for (const QJsonValue& link : share.value())
            nodes.append(link);
        shares.append(QJsonObject{{QStringLiteral("id"), share.key()},
                                  {QStringLiteral("invitation"), edisc_.shareInvitation(share.key())},
                                  {QStringLiteral("nodes"), nodes}});
    }
    state_.setSection(kAcceptedShares, shares);
}

} // namespace peer
