#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace store {

class Entity;
class Object;

// Makes the C++ object of an entity: the factory registered under the entity's class name or
// under its entity name, else the one of its nearest ancestor that has one, else a plain
// store::Object.
//
//   store::ObjectFactory::registerClass<QXContactDataModel>(QStringLiteral("QXContactDataModel"));
//   store::ObjectFactory::registerClass<QXContactAttribute>(QStringLiteral("QXContactAttribute"));
class ObjectFactory {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    static void registerClass(const QString& className, Factory factory);
    template <class T>
    static void registerClass(const QString& className)
    {
        registerClass(className, [] { return std::make_shared<T>(); });
    }
    static bool isRegistered(const QString& className);
    static std::shared_ptr<Object> makeObject(const Entity* entity);
    // The factory for an entity (null for a plain store::Object), and a number that changes
    // with every registration, for callers that keep what they looked up.
    static std::shared_ptr<const Factory> factoryFor(const Entity* entity);
    static unsigned generation();
};

} // namespace store
