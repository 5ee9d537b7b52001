/*
 * Keeps one process-wide table of factories by name and finds an entity's factory by walking up
 * its superentity chain. Registration locks the table exclusively, while lookups share the lock.
 * Factories are handed out as shared pointers, so one already looked up stays usable after a later
 * registration replaces it.
 */
#include "platform/store/ObjectFactory.h"

#include "platform/store/Entity.h"
#include "platform/store/Object.h"

#include <QHash>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace store {

namespace {

struct FactoryTable {
    std::shared_mutex mutex;
    QHash<QString, std::shared_ptr<const ObjectFactory::Factory>> factories;
    std::atomic<unsigned> generation{0};
};

FactoryTable& factoryTable()
{
    static FactoryTable table;
    return table;
}

} // namespace

void ObjectFactory::registerClass(const QString& className, Factory factory)
{
    auto& table = factoryTable();
    std::unique_lock lock(table.mutex);
    table.factories.insert(className, std::make_shared<const Factory>(std::move(factory)));
    // Counted up after the insert and under the lock, so a caller that sees the new number and
    // then calls factoryFor finds the new factory.
    ++table.generation;
}

unsigned ObjectFactory::generation()
{
    return factoryTable().generation.load();
}

std::shared_ptr<const ObjectFactory::Factory> ObjectFactory::factoryFor(const Entity* entity)
{
    auto& table = factoryTable();
    std::shared_lock lock(table.mutex);
    if (table.factories.isEmpty())
        return nullptr;
    for (const Entity* e = entity; e; e = e->superentity()) {
        if (!e->className().isEmpty()) {
            // The class name wins over the entity name on the same level, and both win over
            // anything an ancestor has.
            if (auto found = table.factories.value(e->className()))
                return found;
        }
        if (auto found = table.factories.value(e->name()))
            return found;
    }
    return nullptr;
}

bool ObjectFactory::isRegistered(const QString& className)
{
    auto& table = factoryTable();
    std::shared_lock lock(table.mutex);
    return table.factories.contains(className);
}

std::shared_ptr<Object> ObjectFactory::makeObject(const Entity* entity)
{
    if (auto factory = factoryFor(entity)) {
        // The table's lock is already released here, so a factory may itself use this class. One
        // that returns null falls back to the plain object.
        if (auto object = (*factory)())
            return object;
    }
    return std::make_shared<Object>();
}

} // namespace store
