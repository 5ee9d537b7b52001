/*
 * Keeps the notification templates, renders notification items with them, and fetches the
 * dictionaries that template fields refer to. Templates come in as JSON, from a connection
 * callback or a blocking request, pass through updateTemplatesFromJSON into memory and go on to a
 * property list that readTemplatesFromDisk loads back. Rendering looks up the template named in
 * the item, replaces its placeholders by field type and returns the text with an icon id.
 * templates_, templatesVersion_ and dictionaries_ are read and written here under tablesLock_.
 * Contact and profile names are read on the main thread, so rendering can block on that thread or
 * on a download.
 */
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXURLConnection/QXURLConnection.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"
#include "platform/net/HttpConnection.h"
#include "platform/ui/settings/SettingsPropertyList.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

namespace {

const QString kResult = QStringLiteral("result");
const QString kStatus = QStringLiteral("status");
const QString kTemplates = QStringLiteral("templates");
const QString kVersion = QStringLiteral("version");
const QString kFields = QStringLiteral("fields");
const QString kType = QStringLiteral("type");
const QString kDict = QStringLiteral("dict");
const QString kVer = QStringLiteral("ver");

// Writes one value as a property list element and calls itself for the members of maps and lists.
// The type held in the variant picks the element, so a number kept as text stays text when the
// file is read back. A QVariantMap iterates in key order, so equal tables give equal files.
void writePlistValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writePlistValue(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& element : value.toList())
            writePlistValue(xml, element);
        xml.writeEndElement();
        break;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        xml.writeTextElement(QStringLiteral("integer"), value.toString());
        break;
    // JSON numbers can arrive as doubles even when they count something. A value that
    // qxWholeNumber accepts is stored as an integer, and the rest get 17 significant digits,
    // enough for a double to read back unchanged: 0.1 is written as 0.10000000000000001.
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (const auto whole = qxWholeNumber(number))
            xml.writeTextElement(QStringLiteral("integer"), QString::number(*whole));
        else
            xml.writeTextElement(QStringLiteral("real"), QString::number(number, 'g', 17));
        break;
    }
    // Types without an element of their own fall back to their text. An invalid variant, such as
    // the one chosenVariant gives for an empty list, ends up as an empty string element.
    default:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
    }
}

// Of the variants of a template's text, the first marked "grouped", else the first.
QVariant chosenVariant(const QVariant& variants)
{
    // A value that is no list is already the one text and passes through unchanged.
    if (variants.typeId() != QMetaType::QVariantList)
        return variants;
    const QVariantList list = variants.toList();
    for (const QVariant& variant : list)
        if (variant.toMap().value(QStringLiteral("grouped")).toInt() == 1)
            return variant;
    return list.isEmpty() ? QVariant() : list.first();
}

// Runs fact on the main thread and hands its result to the calling thread. The call is
// synchronous, which is what allows answer to be captured by reference. The result type must be
// default constructible, and the main thread must not be waiting for the caller at that moment, or
// neither would go on.
template <class Fact>
auto onMainThread(Fact fact) -> decltype(fact())
{
    decltype(fact()) answer{};
    fnd::dispatchMainSync([&] { answer = fact(); });
    return answer;
}

} // namespace

QString QXServerNotificationsController::templatesFile()
{
    return QDir(fnd::paths::library()).filePath(kTemplatesFileName);
}

void QXServerNotificationsController::readTemplatesFromDisk()
{
    QFile file(templatesFile());
    // Without a readable file, or with one that lacks the templates key, the tables in memory stay
    // as they are.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QVariant> stored = ui::readSettingsPropertyList(file.readAll());
    if (!stored || !stored->toMap().contains(kTemplates))
        return;
    // The lock is taken after reading and parsing, so other threads do not wait for the disk.
    // Templates and version change under one guard, so they are replaced together. A stored
    // version that cannot be read counts as 0, and then a server version from 1 up is newer.
    std::lock_guard guard(tablesLock_);
    templates_ = stored->toMap().value(kTemplates).toMap();
    templatesVersion_ = qxCheckedNumber<qint32>(stored->toMap().value(kVersion)).value_or(0);
}

void QXServerNotificationsController::writeTemplatesToDisk()
{
    QVariantMap stored;
    {
        // Takes a consistent pair of templates and version, then lets go of the lock before the
        // text is built and written.
        std::lock_guard guard(tablesLock_);
        stored.insert(kTemplates, templates_);
        stored.insert(kVersion, templatesVersion_);
    }
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writePlistValue(xml, stored);
    xml.writeEndElement();
    xml.writeEndDocument();
    // Written whole into a temporary file that then takes the name: a crash mid-write keeps
    // the last complete templates.
    fnd::paths::ensureFolder(fnd::paths::library());
    QString error;
    if (!fnd::WholeFile::write(templatesFile(), text, &error))
        qCWarning(lcQX) << "The notification templates could not be stored:" << error;
}

qint32 QXServerNotificationsController::templatesVersion() const
{
    std::lock_guard guard(tablesLock_);
    return templatesVersion_;
}

QVariantMap QXServerNotificationsController::templates() const
{
    std::lock_guard guard(tablesLock_);
    return templates_;
}

QVariantMap QXServerNotificationsController::dictionaries() const
{
    std::lock_guard guard(tablesLock_);
    return dictionaries_;
}

// Gives the address of the Polish templates. Version 0 asks without naming a version, while 7
// appends "?version=7". Without a configured server the URL is empty, and
// updateTemplatesFromServerToVersion stops on its missing scheme.
QUrl QXServerNotificationsController::templatesURL(quint32 version) const
{
    if (templatesBase_.isEmpty())
        return QUrl();
    if (version == 0)
        return QUrl(QStringLiteral("%1/lang,pl").arg(templatesBase_));
    return QUrl(QStringLiteral("%1/lang,pl?version=%2").arg(templatesBase_).arg(version));
}

// Asks the server for templates unless a request is already marked as running. The synchronous
// form blocks the caller and stores the answer before it returns. The asynchronous form returns at
// once, and the answer reaches the qxConnection callbacks below.
void QXServerNotificationsController::updateTemplatesFromServerToVersion(bool asynchronous, quint32 version)
{
    if (templatesRequestRunning_)
        return;
    const QUrl url = templatesURL(version);
    // A request that cannot be made is not left standing as running: the next occasion tries.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    if (!asynchronous) {
        const net::HttpLoadResult result = net::HttpConnection::sendSynchronousRequest(qxGetRequestWithURL(url));
        if (!result.error && result.statusCode() == 200)
            updateTemplatesFromJSON(QJsonDocument::fromJson(result.data).object());
        return;
    }
    templatesRequestRunning_ = true;
    // The connection gets a weak pointer to this controller, so a download does not keep the
    // controller alive. weak_from_this needs an owning shared pointer, so this cannot run from the
    // constructor.
    templatesConnection_ = std::make_shared<QXURLConnection>(weak_from_this());
    templatesConnection_->sendAsyncRequestByGETWithURLAndTag(url, 0);
}

void QXServerNotificationsController::qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection& connection,
                                                                                       qint32, qint32 responseCode,
                                                                                       const QByteArray& data)
{
    // Takes answers from the current connection and ignores one that has been replaced or already
    // handled.
    if (templatesConnection_.get() != &connection)
        return;
    // Moving the pointer out empties the member, while keep holds the connection alive until this
    // callback, which the connection itself is making, has returned.
    const auto keep = std::move(templatesConnection_);
    templatesRequestRunning_ = false;
    if (responseCode == 200)
        updateTemplatesFromJSON(QJsonDocument::fromJson(data).object());
    processPendingBatches();
}

void QXServerNotificationsController::qxConnectionWithTagDidFailWithError(QXURLConnection& connection, qint32,
                                                                          const std::optional<fnd::Error>&)
{
    if (templatesConnection_.get() != &connection)
        return;
    const auto keep = std::move(templatesConnection_);
    templatesRequestRunning_ = false;
    processPendingBatches();
}

// Takes over the templates of a server answer and returns whether they were accepted. The version
// must be strictly higher than the one held: with 5 in memory, an answer with 5 is refused and one
// with 6 replaces the table. A refused answer changes neither memory nor disk.
bool QXServerNotificationsController::updateTemplatesFromJSON(const QJsonValue& answer)
{
    const QVariantMap result = answer.toObject().toVariantMap().value(kResult).toMap();
    const QVariant status = result.value(kStatus);
    const std::optional<qint32> version = qxCheckedNumber<qint32>(result.value(kTemplatesVersionKey));
    // The validity check on status matters because a missing status would convert to 0 and look
    // like success.
    if (!status.isValid() || status.toInt() != 0 || !version || *version <= templatesVersion())
        return false;
    QVariantMap fresh = result.value(kTemplates).toMap();
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        // toMap returns copies, so the changed body has to go back into the definition and the
        // definition back into the table.
        QVariantMap definition = it.value().toMap();
        QVariantMap body = definition.value(QStringLiteral("body")).toMap();
        // Reduces the Polish body to a single variant on arrival. Rendering walks
        // "body.pl.template.plain" through maps, and a list left at "pl" would end that walk with
        // an empty text.
        body.insert(QStringLiteral("pl"), chosenVariant(body.value(QStringLiteral("pl"))));
        definition.insert(QStringLiteral("body"), body);
        it.value() = definition;
    }
    {
        std::lock_guard guard(tablesLock_);
        templates_ = fresh;
        templatesVersion_ = *version;
    }
    // writeTemplatesToDisk takes tablesLock_ itself, so the guard above is closed in its own scope
    // first.
    writeTemplatesToDisk();
    return true;
}

// ---- Template engine ----

std::optional<QVariantMap> QXServerNotificationsController::stringWithTemplatedNotification(const QVariantMap& item)
{
    // An item that names no template shows its own body and has an empty icon id.
    const QString name = item.value(QXServerNotification::kTemplate).toString();
    if (name.isEmpty())
        return QVariantMap{{kTemplateBodyKey, item.value(QXServerNotification::kBody)}, {kIconIdKey, QString()}};
    return stringWithTemplateNotification(name, item);
}

std::optional<QVariantMap> QXServerNotificationsController::stringWithTemplateNotification(const QString& name,
                                                                                          const QVariantMap& item)
{
    QVariantMap definition;
    {
        std::lock_guard guard(tablesLock_);
        // An unknown template gives nullopt, which the caller can tell apart from a template that
        // renders to an empty text.
        if (!templates_.contains(name))
            return std::nullopt;
        // The definition is copied out so the lock is free during rendering: a dictionary field
        // takes the same lock again, and field values can wait for the main thread or the network.
        definition = templates_.value(name).toMap();
    }
    const QString plain = valueForPathInNotification(QStringLiteral("body.pl.template.plain"), definition).toString();
    const QVariantMap fields = definition.value(kFields).toMap();
    const QString iconId = fields.value(QStringLiteral("icon")).toMap().value(QStringLiteral("id")).toString();
    // One pass over the template: a placeholder "%<field>.0%" is replaced by the field's value,
    // and what was put in is never searched again, so a sender's text that holds a placeholder
    // stays as written whatever the order of the fields.
    const QString end = QStringLiteral(".0%");
    // Remembers the value of a field after its first use, so a placeholder that occurs twice costs
    // one lookup.
    QHash<QString, QString> values;
    QString text;
    text.reserve(plain.size());
    qsizetype next = -1; // the first end mark at or after the current place; -1 before searching
    qsizetype i = 0;
    while (i < plain.size()) {
        const qsizetype percent = plain.indexOf(QLatin1Char('%'), i);
        if (percent < 0)
            break;
        text += QStringView(plain).mid(i, percent - i);
        // The end mark found earlier serves for later percent signs until the scan has passed it,
        // so a text full of percent signs is not searched again from each one.
        if (next != -2 && next <= percent)
            next = plain.indexOf(end, percent + 1);
        if (next < 0) {
            // No placeholder can close after this place.
            next = -2;
            i = percent;
            break;
        }
        // In "Hi %name.0%!" the percent is at 3 and the end mark at 8, so the key is the 4
        // characters "name" and the scan goes on at 8 + 3 = 11, the exclamation mark.
        const QString key = plain.mid(percent + 1, next - percent - 1);
        if (fields.contains(key)) {
            auto value = values.constFind(key);
            if (value == values.cend())
                value = values.insert(key, argumentValueForNotificationWithDefinition(item, fields.value(key).toMap()));
            text += *value;
            i = next + end.size();
        } else {
            // The text up to the end mark is no known field, so just the percent sign is copied
            // and the scan resumes right behind it. In "100% %name.0%" the first try yields the
            // key " %name", and the second percent sign then finds "name".
            text += QLatin1Char('%');
            i = percent + 1;
        }
    }
    // Appends what is left: the text after the last placeholder, or everything from a percent sign
    // behind which no end mark follows.
    if (i < plain.size())
        text += QStringView(plain).mid(i);
    return QVariantMap{{kTemplateBodyKey, text}, {kIconIdKey, iconId}};
}

QString QXServerNotificationsController::argumentValueForNotificationWithDefinition(const QVariantMap& item,
                                                                                    const QVariantMap& definition)
{
    // The definition's type decides how the value is found. An unknown type gives an empty text,
    // so its placeholder disappears from the result.
    const QString type = definition.value(kType).toString();
    if (type == QStringLiteral("user"))
        return userArgumentValueForNotificationWithDefinition(item, definition);
    if (type == QStringLiteral("profileNameTag"))
        return profileArgumentValueForNotificationWithDefinition(item, definition);
    if (type == QStringLiteral("text"))
        return textArgumentValueForNotificationWithDefinition(item, definition);
    if (type == QStringLiteral("icon"))
        return iconArgumentValueForNotificationWithDefinition(item, definition);
    if (type == kDict)
        return dictArgumentValueForNotificationWithDefinition(item, definition);
    return QString();
}

// Names a user by the first source that has something: the contact list, the nick sent with the
// item, then the bare number. For number 123 with no contact and the nick "Ola" the text is "Ola",
// and without the nick it is "123". A missing number reads as 0 and gives an empty text.
QString QXServerNotificationsController::userArgumentValueForNotificationWithDefinition(const QVariantMap& item,
                                                                                        const QVariantMap& definition)
{
    const qint32 number =
        qint32(valueForPathInNotification(definition.value(QStringLiteral("idField")).toString(), item).toLongLong());
    const QVariant nick = valueForPathInNotification(definition.value(QStringLiteral("nickField")).toString(), item);
    if (number == 0)
        return QString();
    const QString name = showNameOfContact(number);
    // Null means that no contact was found. A contact whose name is empty but not null still wins
    // over the nick.
    if (!name.isNull())
        return name;
    if (nick.isValid() && !nick.isNull())
        return nick.toString();
    return QString::number(number);
}

QString QXServerNotificationsController::profileArgumentValueForNotificationWithDefinition(const QVariantMap&,
                                                                                           const QVariantMap&)
{
    return profileName();
}

QString QXServerNotificationsController::textArgumentValueForNotificationWithDefinition(const QVariantMap& item,
                                                                                        const QVariantMap& definition)
{
    return valueForPathInNotification(definition.value(QStringLiteral("textField")).toString(), item).toString();
}

QString QXServerNotificationsController::iconArgumentValueForNotificationWithDefinition(const QVariantMap&,
                                                                                        const QVariantMap&)
{
    // An icon has no text, so its placeholder is removed. The icon id travels separately under
    // kIconIdKey.
    return QString();
}

QString QXServerNotificationsController::dictArgumentValueForNotificationWithDefinition(const QVariantMap& item,
                                                                                        const QVariantMap& definition)
{
    const QString entry =
        valueForPathInNotification(definition.value(QStringLiteral("idField")).toString(), item).toString();
    const std::optional<QVariant> label =
        dictionaryEntryForDictionaryMinVersion(entry, definition.value(QStringLiteral("dictId")).toString(),
                                               definition.value(QStringLiteral("minVersion")).toFloat());
    // A dictionary that could not be had, or one without this entry, gives an empty text.
    return label ? label->toString() : QString();
}

// Follows a dotted path through nested maps: "args.user.name" takes "args" from the item, "user"
// from that map and "name" from the next. An empty path or a missing step gives an invalid value.
QVariant QXServerNotificationsController::valueForPathInNotification(const QString& path, const QVariantMap& item)
{
    if (path.isEmpty())
        return QVariant();
    return valueForPathComponentsOnLevelInNotification(path.split(QLatin1Char('.')), 0, item);
}

QVariant QXServerNotificationsController::valueForPathComponentsOnLevelInNotification(const QStringList& components,
                                                                                     qsizetype level,
                                                                                     const QVariantMap& item)
{
    // Walked in a loop: a long path never deepens the stack.
    QVariantMap current = item;
    for (qsizetype i = level; i < components.size(); ++i) {
        const QVariant value = current.value(components[i]);
        if (i + 1 == components.size())
            return value;
        // Just the last component may hold something other than a map. A text or list on the way
        // ends the search, since there is no key to look up in it.
        if (value.typeId() != QMetaType::QVariantMap)
            return QVariant();
        current = value.toMap();
    }
    return QVariant();
}

std::optional<QVariant> QXServerNotificationsController::dictionaryEntryForDictionaryMinVersion(
    const QString& entry, const QString& dictionary, float minVersion)
{
    // Copies the table out under the lock if its version is at least minVersion, else gives
    // nullopt. A definition without minVersion asks for 0.
    const auto held = [&] {
        std::lock_guard guard(tablesLock_);
        const QVariantMap table = dictionaries_.value(dictionary).toMap();
        const std::optional<qint64> version = qxCheckedNumber<qint64>(table.value(kVer));
        const bool current = version && *version >= minVersion;
        return current ? std::optional<QVariantMap>(table.value(kDict).toMap()) : std::nullopt;
    };
    if (held())
        return held()->value(entry);
    {
        // One download at a time; one that ran meanwhile may have brought what is needed.
        std::lock_guard download(dictionaryDownloadLock_);
        // Looks again once the download lock is held, because a thread that waited here may find
        // the dictionary already brought by the one before it. The order is
        // dictionaryDownloadLock_ first, then tablesLock_; taking them the other way round
        // elsewhere could deadlock.
        if (!held())
            downloadDictionary(dictionary);
    }
    // The download may have failed or brought a version that is still too low, and then the answer
    // is nullopt. A failure is not remembered, so the next call asks the server again.
    const std::optional<QVariantMap> table = held();
    if (!table)
        return std::nullopt;
    return table->value(entry);
}

void QXServerNotificationsController::downloadDictionary(const QString& dictionary)
{
    if (dictionariesBase_.isEmpty())
        return;
    // The id is percent-encoded so that a slash in it stays inside its path segment. Both values
    // go into one arg call, which fills the places in a single pass, so an encoded "%2F" is not
    // taken for the place "%2".
    const QUrl url(QStringLiteral("%1/dictionaries/dictionaries/lang,pl/id,%2")
                       .arg(dictionariesBase_, QString::fromLatin1(QUrl::toPercentEncoding(dictionary))));
    const net::HttpLoadResult answer = net::HttpConnection::sendSynchronousRequest(qxGetRequestWithURL(url));
    if (answer.error)
        return;
    const std::optional<QVariantMap> table = dictionaryFromAnswer(answer.data);
    if (!table)
        return;
    // The lock covers just the insertion. An answer refused above leaves the table held before in
    // place.
    std::lock_guard guard(tablesLock_);
    dictionaries_.insert(dictionary, *table);
}

std::optional<QVariantMap> QXServerNotificationsController::dictionaryFromAnswer(const QByteArray& answer)
{
    const QVariantMap result = QJsonDocument::fromJson(answer).object().toVariantMap().value(kResult).toMap();
    // The presence check is needed because a missing status would read as 0, the value for
    // success.
    if (!result.contains(kStatus) || result.value(kStatus).toInt() != 0)
        return std::nullopt;
    QVariantMap labels;
    for (const QVariant& value : result.value(QStringLiteral("items")).toList()) {
        const QVariantMap item = value.toMap();
        // Ids go through idText so that a numeric 5 is stored under "5", the form in which entries
        // are looked up. Items without an id are left out.
        if (item.contains(QStringLiteral("id")))
            labels.insert(QXServerNotification(QVariantMap{{QStringLiteral("id"), item.value(QStringLiteral("id"))}})
                              .idText(),
                          item.value(QStringLiteral("label")));
    }
    return QVariantMap{{kDict, labels}, {kVer, result.value(kVersion)}};
}

// Size 32 and the id "gift" give "/32x32/gift.png" after the icon server's address. The encoded id
// is filled in last, so no later arg call can mistake part of it for a place. Without a server the
// result is a null string.
QString QXServerNotificationsController::iconURLForSize(const QString& iconId, int size) const
{
    if (iconsBase_.isEmpty())
        return QString();
    return QStringLiteral("%1/%2x%3/%4.png")
        .arg(iconsBase_)
        .arg(size)
        .arg(size)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(iconId)));
}

QString QXServerNotificationsController::showNameOfContact(qint64 number) const
{
    // The block captures a weak pointer instead of this, and a context that is gone by the time it
    // runs gives a null name. userArgumentValueForNotificationWithDefinition relies on null for
    // "no contact".
    std::weak_ptr<QXContextMutable> weak = context_;
    return onMainThread([weak, number] {
        const auto context = weak.lock();
        const auto contacts = context ? context->contactsManager() : nullptr;
        if (!contacts)
            return QString();
        const auto found = contacts->contactWithUin(number);
        return !found.empty() && found.front() ? found.front()->showName() : QString();
    });
}

QString QXServerNotificationsController::profileName() const
{
    // Reads the profile on the main thread like showNameOfContact, with a null name when the
    // context or the profile is missing.
    std::weak_ptr<QXContextMutable> weak = context_;
    return onMainThread([weak] {
        const auto context = weak.lock();
        return context && context->profile() ? context->profile()->name() : QString();
    });
}
