#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace fnd {

class Observable;
using ObservablePtr = std::shared_ptr<Observable>;

// Reading and writing an object's properties by string key, and by "."-separated key path.
// A class answers its own keys in valueForKey / setValueForKey (calling the base for any other
// key); keys made up at run time are answered by valueForUndefinedKey / setValueForUndefinedKey.
//
// Values are QVariants. A to-one relation is a QVariant holding an ObservablePtr (made with
// variantFromObject); a to-many relation is a QVariantList of those. Key paths walk through
// to-one relations and through QVariantMaps (read only).
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;

    virtual QVariant valueForKey(const QString& key) const;
    virtual void setValueForKey(const QVariant& value, const QString& key);

    // The defaults answer an invalid QVariant and ignore the write (with a warning).
    virtual QVariant valueForUndefinedKey(const QString& key) const;
    virtual void setValueForUndefinedKey(const QVariant& value, const QString& key);

    // "a.b.c": valueForKey("a"), then "b" of that object (or map), and so on. An invalid QVariant
    // when any step is missing.
    QVariant valueForKeyPath(const QString& keyPath) const;
    // Sets the last key on the object the rest of the path leads to; nothing when it leads nowhere.
    void setValueForKeyPath(const QVariant& value, const QString& keyPath);
};

// An object in a QVariant, always as the base pointer so that any reader can take it out.
QVariant variantFromObject(ObservablePtr object);
template <class T>
QVariant variantFromObject(const std::shared_ptr<T>& object)
{
    return variantFromObject(std::static_pointer_cast<Observable>(object));
}
// Null when the variant holds no object.
ObservablePtr observableFromVariant(const QVariant& value);
template <class T>
std::shared_ptr<T> objectFromVariant(const QVariant& value)
{
    return std::dynamic_pointer_cast<T>(observableFromVariant(value));
}

} // namespace fnd

Q_DECLARE_METATYPE(fnd::ObservablePtr)
