#pragma once

#include "platform/foundation/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Object.h"

#include <QString>

#include <memory>
#include <optional>

class QXContextMutable;

namespace store {
class Context;
}

// The base of every record kept in a profile's own store (chats, chat states, interlocutors,
// messages, images). A record class's entity is its class name without the first two
// characters: QXChatsChat keeps its records in the entity ChatsChat.
//
// The class operations take the record class's name; the templates take it from the class's
// static `className()`.
class QXProfileManagedObject : public store::Object {
public:
    static QString profileManagedObjectEntityNameForClassName(const QString& className);
    // The entity of this record.
    QString profileManagedObjectEntityName() const;

    // A new record of the class's entity in the object context of the context's profile (which
    // opens the profile's store when needed); null when there is none to put it in.
    static store::ObjectPtr insertNewProfileManagedObjectInContext(const QString& className, QXContextMutable& context);
    // A fetch request for the class's entity in the profile's object context; none when the
    // context, its profile, the profile's object context, coordinator or model is missing, or the
    // model has no such entity.
    static std::optional<store::FetchRequest> profileManagedObjectFetchRequestInContext(const QString& className,
                                                                                         QXContextMutable& context);
    static store::FetchRequest profileManagedObjectFetchRequestInManagedObjectContext(const QString& className,
                                                                                      const store::Context& context);
    // A fetch request for the record's own entity.
    store::FetchRequest profileManagedObjectFetchRequest() const;
    // Deletes the record from its object context.
    void deleteProfileManagedObject();

    // false without an error; otherwise logs the message with the error's description and answers true.
    static bool logIfErrorWithMessage(const std::optional<fnd::Error>& error, const QString& message);

    template <class T>
    static std::shared_ptr<T> insertNewProfileManagedObjectInContext(QXContextMutable& context)
    {
        return std::dynamic_pointer_cast<T>(insertNewProfileManagedObjectInContext(T::className(), context));
    }
    template <class T>
    static std::optional<store::FetchRequest> profileManagedObjectFetchRequestInContext(QXContextMutable& context)
    {
        return profileManagedObjectFetchRequestInContext(T::className(), context);
    }
};
