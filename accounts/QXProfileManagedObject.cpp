/*
 * Maps record classes to entities of a profile's own store and builds inserts, fetches and deletes
 * on that mapping. The static operations that take a QXContextMutable walk from it to its profile
 * and on to the profile's object context, giving an empty result at the first missing link. The
 * member operations start from the record's own entity and context instead. Nothing here saves the
 * object context.
 */
#include "accounts/QXProfileManagedObject.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"

#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"

QString QXProfileManagedObject::profileManagedObjectEntityNameForClassName(const QString& className)
{
    // A name of two characters or fewer gives an empty entity name; the prefix itself is not
    // checked.
    return className.mid(2);
}

QString QXProfileManagedObject::profileManagedObjectEntityName() const
{
    return entity() ? entity()->name() : QString();
}

store::ObjectPtr QXProfileManagedObject::insertNewProfileManagedObjectInContext(const QString& className,
                                                                                QXContextMutable& context)
{
    const auto profile = context.profile();
    const auto objectContext = profile ? profile->managedObjectContext() : nullptr;
    if (!objectContext)
        return nullptr;
    return objectContext->insertNewObjectForEntityForName(profileManagedObjectEntityNameForClassName(className));
}

std::optional<store::FetchRequest> QXProfileManagedObject::profileManagedObjectFetchRequestInContext(
    const QString& className, QXContextMutable& context)
{
    const auto profile = context.profile();
    const auto objectContext = profile ? profile->managedObjectContext() : nullptr;
    const auto coordinator = objectContext ? objectContext->persistentStoreCoordinator() : nullptr;
    const auto model = coordinator ? coordinator->managedObjectModel() : nullptr;
    const QString entityName = profileManagedObjectEntityNameForClassName(className);
    // Checking the model here turns an unknown class into nullopt, before a request naming a
    // missing entity can be executed.
    if (!model || !model->entityNamed(entityName))
        return std::nullopt;
    return store::FetchRequest(entityName);
}

store::FetchRequest QXProfileManagedObject::profileManagedObjectFetchRequestInManagedObjectContext(
    const QString& className, const store::Context&)
{
    // The context is not consulted, so unlike the QXContextMutable variant this does not check
    // that the entity exists.
    return store::FetchRequest(profileManagedObjectEntityNameForClassName(className));
}

store::FetchRequest QXProfileManagedObject::profileManagedObjectFetchRequest() const
{
    return store::FetchRequest(profileManagedObjectEntityName());
}

void QXProfileManagedObject::deleteProfileManagedObject()
{
    // A record that belongs to no context is left as it is. shared_from_this needs the record to
    // be owned by a shared_ptr already.
    if (store::Context* context = managedObjectContext())
        context->deleteObject(shared_from_this());
}

bool QXProfileManagedObject::logIfErrorWithMessage(const std::optional<fnd::Error>& error, const QString& message)
{
    if (!error)
        return false;
    qCWarning(lcQXStore).noquote() << message << error->description;
    return true;
}
