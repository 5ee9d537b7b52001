/*
 * Reads and writes properties by string key, with key paths resolved one step at a time on top of
 * valueForKey and setValueForKey. The base versions of those two pass on to the undefined-key
 * handlers, so a class that overrides nothing reads as invalid and only logs writes.
 */
#include "platform/foundation/KeyValueCoding.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Observable.h"

#include <QVariantMap>

namespace fnd {

QVariant KeyValueCoding::valueForKey(const QString& key) const
{
    return valueForUndefinedKey(key);
}

void KeyValueCoding::setValueForKey(const QVariant& value, const QString& key)
{
    setValueForUndefinedKey(value, key);
}

QVariant KeyValueCoding::valueForUndefinedKey(const QString&) const
{
    return {};
}

void KeyValueCoding::setValueForUndefinedKey(const QVariant&, const QString& key)
{
    qCWarning(lcQX) << "setValueForKey: no key" << key;
}

namespace {

// One step of a key path from an already-read value.
QVariant kvcStepInto(const QVariant& current, const QString& key)
{
    if (auto object = observableFromVariant(current))
        return object->valueForKey(key);
    if (current.typeId() == QMetaType::QVariantMap)
        return current.toMap().value(key);
    return {};
}

} // namespace

QVariant KeyValueCoding::valueForKeyPath(const QString& keyPath) const
{
    if (keyPath.isEmpty())
        return {};
    const QStringList keys = keyPath.split(QLatin1Char('.'));
    QVariant current = valueForKey(keys.first());
    for (qsizetype i = 1; i < keys.size() && current.isValid(); ++i)
        current = kvcStepInto(current, keys.at(i));
    return current;
}

void KeyValueCoding::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    if (keyPath.isEmpty())
        return;
    // For "a.b.c" the last dot is at 3: the holder is read from "a.b" and "c" is set on it. A
    // holder that is a map gives no object, so the write is dropped.
    const qsizetype dot = keyPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        setValueForKey(value, keyPath);
        return;
    }
    if (auto holder = observableFromVariant(valueForKeyPath(keyPath.left(dot))))
        holder->setValueForKey(value, keyPath.mid(dot + 1));
}

QVariant variantFromObject(ObservablePtr object)
{
    if (!object)
        return {};
    return QVariant::fromValue(std::move(object));
}

ObservablePtr observableFromVariant(const QVariant& value)
{
    // Only the exact type matches: a shared_ptr to a derived class stored directly counts as no
    // object, which is why objects go in through variantFromObject.
    if (value.metaType() != QMetaType::fromType<ObservablePtr>())
        return nullptr;
    return value.value<ObservablePtr>();
}

} // namespace fnd
