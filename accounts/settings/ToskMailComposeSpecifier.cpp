/*
 * Builds the "mailto:" address of a mail row from the entries of its dictionary. Each optional
 * part becomes an encoded "name=value" field, and the address joins them after the main
 * recipients.
 */
#include "accounts/settings/ToskMailComposeSpecifier.h"

#include "accounts/settings/ToskSettingsSpecifierTypes.h"

#include "platform/ui/settings/SettingsSpecifier.h"

#include <QStringList>
#include <QTextDocumentFragment>

namespace {

// Accepts a single string or a list. A missing entry converts to an empty list, and blank entries
// are dropped after trimming.
QStringList recipients(const ui::SettingsSpecifier& specifier, const QString& name)
{
    QStringList found;
    const QVariant value = specifier.specifierDictionary().value(name);
    const QVariantList list = value.typeId() == QMetaType::QString ? QVariantList{value} : value.toList();
    for (const QVariant& entry : list) {
        const QString address = entry.toString().trimmed();
        if (!address.isEmpty())
            found << address;
    }
    return found;
}

// The separating commas are added after encoding, so a comma inside an entry cannot split it:
// "x,y" and "z" give "x%2Cy,z".
QByteArray encodedList(const QStringList& addresses)
{
    QByteArrayList encoded;
    for (const QString& address : addresses)
        encoded << QUrl::toPercentEncoding(address, "@");
    return encoded.join(',');
}

} // namespace

QUrl toskMailComposeURL(const ui::SettingsSpecifier& specifier, const std::optional<QString>& body)
{
    QByteArrayList fields;
    const QString subject = specifier.localizedObjectForKey(kToskMailComposeSubject);
    if (!subject.isEmpty())
        fields << "subject=" + QUrl::toPercentEncoding(subject);
    const QStringList cc = recipients(specifier, kToskMailComposeCcRecipents);
    if (!cc.isEmpty())
        fields << "cc=" + encodedList(cc);
    const QStringList bcc = recipients(specifier, kToskMailComposeBccRecipents);
    if (!bcc.isEmpty())
        fields << "bcc=" + encodedList(bcc);
    const QString describedBody = specifier.localizedObjectForKey(kToskMailComposeBody);
    // The description's body decides whether there is a body field: if it is empty, a given `body`
    // is ignored too. The HTML flag applies to whichever text was chosen.
    if (!describedBody.isEmpty()) {
        QString text = body.value_or(describedBody);
        if (specifier.specifierDictionary().value(kToskMailComposeBodyIsHTML).toBool())
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        fields << "body=" + QUrl::toPercentEncoding(text);
    }
    QByteArray address = "mailto:" + encodedList(recipients(specifier, kToskMailComposeToRecipents));
    // Without main recipients the fields still follow, as in "mailto:?subject=Hi%20there".
    if (!fields.isEmpty())
        address += '?' + fields.join('&');
    // The bytes are already encoded; strict parsing yields an invalid URL for malformed input
    // instead of repairing it.
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}
