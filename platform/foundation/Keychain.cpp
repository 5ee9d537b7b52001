/*
 * Runs keyring operations as QtKeychain jobs on the main thread, each raced against a timer.
 * Store, read and delete go through keychainRun, which moves to the main thread if needed and
 * calls keychainStart; the job or the timer, whichever ends first, answers through
 * KeychainRun::finish, and the later one is ignored. The waiting forms use the same path:
 * keychainWait passes a callback that fills a shared record, and blocks until it is filled or the
 * wait is given up. A time-out does not cancel the job, so a store that timed out may still take
 * effect.
 */
#include "platform/foundation/Keychain.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDataStream>
#include <QEventLoop>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <future>

namespace fnd {

namespace {

constexpr quint32 kKeychainEnvelopeMagic = 0x51584B43; // "QXKC"
constexpr quint32 kKeychainEnvelopeVersion = 1;
constexpr int kKeychainBusTimeoutMs = 3000;

enum class KeychainOperation { Store, Read, Delete };

// The field order must match keychainOpenEnvelope. Label "ab", an empty description and a 3-byte
// value take 4 + 4 bytes for the two numbers, 8 for the label, 4 for the description and 7 for the
// value: 27 in all.
QByteArray keychainEnvelope(const KeychainItem& item)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned so that a later Qt still writes the same bytes; the reader sets the same version.
    out.setVersion(QDataStream::Qt_6_4);
    out << kKeychainEnvelopeMagic << kKeychainEnvelopeVersion << item.label << item.description << item.value;
    return bytes;
}

// Fills label, description and value from what the keyring holds.
void keychainOpenEnvelope(const QByteArray& stored, KeychainItem& item)
{
    QDataStream in(stored);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    // A secret shorter than the two numbers leaves the stream in an error state, so it falls
    // through to the raw case whatever was read.
    if (in.status() == QDataStream::Ok && magic == kKeychainEnvelopeMagic && version == kKeychainEnvelopeVersion) {
        QString label;
        QString description;
        QByteArray value;
        in >> label >> description >> value;
        // Bytes left over mean it is not one of these envelopes. The fields are read into locals
        // first, so a failed read leaves the item untouched.
        if (in.status() == QDataStream::Ok && in.atEnd()) {
            item.label = label;
            item.description = description;
            item.value = value;
            return;
        }
    }
    // Written by someone else: the whole secret is the value.
    item.value = stored;
}

// The description depends on the code alone; the library's own message, when there is one, goes
// into the info map as "detail".
Error keychainError(Keychain::ErrorCode code, const QString& detail = {})
{
    QString description;
    switch (code) {
    case Keychain::NotFoundError:
        description = QStringLiteral("Nie znaleziono zapisanego hasła.");
        break;
    case Keychain::NoServiceError:
        description = QStringLiteral("Usługa przechowywania haseł jest niedostępna.");
        break;
    case Keychain::AccessDeniedError:
        description = QStringLiteral("Odmowa dostępu do przechowywanych haseł.");
        break;
    case Keychain::TimedOutError:
        description = QStringLiteral("Usługa przechowywania haseł nie odpowiada.");
        break;
    case Keychain::OtherError:
        description = QStringLiteral("Błąd usługi przechowywania haseł.");
        break;
    }
    QVariantMap info;
    if (!detail.isEmpty())
        info.insert(QStringLiteral("detail"), detail);
    return Error(Keychain::ErrorDomain, code, description, info);
}

// Blocks for up to 3 seconds. A Bool reply is returned as it is, any other is read as a list of
// names and searched for the Secret Service; an error or a reply without arguments counts as no.
bool keychainBusAnswersTrue(const QDBusConnection& bus, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kKeychainBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant answer = reply.arguments().first();
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool();
    return answer.toStringList().contains(QStringLiteral("org.freedesktop.secrets"));
}

// One running operation: called back exactly once, by the job or by the time-out.
struct KeychainRun {
    KeychainOperation operation;
    KeychainItem item;
    Keychain::Callback done;
    bool finished = false;
    QPointer<QTimer> timer;

    void finish(const KeychainResult& result)
    {
        // The job and the timer both answer on the main thread, so a plain flag is enough to drop
        // the second call.
        if (finished)
            return;
        finished = true;
        if (timer)
            timer->deleteLater();
        // Moved out so that whatever the callback captured is released when this call ends, not
        // when the last holder of the run goes.
        auto callback = std::move(done);
        if (callback)
            callback(result);
    }
};

KeychainResult keychainResultOf(KeychainRun& run, QKeychain::Job& job)
{
    KeychainResult result;
    result.item.service = run.item.service;
    result.item.account = run.item.account;
    switch (job.error()) {
    case QKeychain::NoError:
        // The cast holds because keychainStart makes a ReadPasswordJob for Read and for no other
        // operation.
        if (run.operation == KeychainOperation::Read)
            keychainOpenEnvelope(static_cast<QKeychain::ReadPasswordJob&>(job).binaryData(), result.item);
        else if (run.operation == KeychainOperation::Store)
            result.item = run.item;
        break;
    case QKeychain::EntryNotFound:
        if (run.operation != KeychainOperation::Delete)
            result.error = keychainError(Keychain::NotFoundError);
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        result.error = keychainError(Keychain::AccessDeniedError, job.errorString());
        break;
    case QKeychain::NoBackendAvailable:
        result.error = keychainError(Keychain::NoServiceError, job.errorString());
        break;
    default:
        result.error = keychainError(Keychain::OtherError, job.errorString());
        break;
    }
    return result;
}

// On the main thread.
void keychainStart(std::shared_ptr<KeychainRun> run, Duration timeout)
{
    if (!Keychain::isServiceReachable()) {
        // Answered later, never from inside the caller's own call.
        dispatchMain([run] { run->finish({keychainError(Keychain::NoServiceError), {}}); });
        return;
    }

    QKeychain::Job* job = nullptr;
    switch (run->operation) {
    case KeychainOperation::Store: {
        auto* write = new QKeychain::WritePasswordJob(run->item.service);
        write->setBinaryData(keychainEnvelope(run->item));
        job = write;
        break;
    }
    case KeychainOperation::Read:
        job = new QKeychain::ReadPasswordJob(run->item.service);
        break;
    case KeychainOperation::Delete:
        job = new QKeychain::DeletePasswordJob(run->item.service);
        break;
    }
    job->setKey(run->item.account);
    job->setInsecureFallback(false); // secrets never go to a plain file
    // The job deletes itself after it finishes, also when the timer has already answered, so
    // nothing else may delete it.
    job->setAutoDelete(true);

    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    run->timer = timer;
    // A bounded wait for a local service in real time, not a product timer: it must also expire
    // while a test holds the shared clock still.
    QObject::connect(timer, &QTimer::timeout, timer, [run] {
        qCWarning(lcQX) << "Keychain: no answer from the Secret Service in time";
        run->finish({keychainError(Keychain::TimedOutError), {}});
    });
    QObject::connect(job, &QKeychain::Job::finished, job, [run](QKeychain::Job* finishedJob) {
        run->finish(keychainResultOf(*run, *finishedJob));
    });
    // Negative time-outs become 0, and a part of a millisecond is rounded up so that the wait is
    // not cut short.
    timer->start(std::chrono::ceil<std::chrono::milliseconds>(std::max(timeout, Duration(0))));
    job->start();
}

void keychainRun(KeychainOperation operation, const KeychainItem& item, Keychain::Callback done, Duration timeout)
{
    // The item is copied into the run because the caller's reference may be gone by the time the
    // main thread starts the job.
    auto run = std::make_shared<KeychainRun>();
    run->operation = operation;
    run->item = item;
    run->done = std::move(done);
    if (isMainThread())
        keychainStart(std::move(run), timeout);
    else
        dispatchMain([run, timeout] { keychainStart(run, timeout); });
}

KeychainResult keychainWait(KeychainOperation operation, const KeychainItem& item, Duration timeout)
{
    // Shared with the callback, since a caller that gives up returns before the answer comes and a
    // late answer still needs somewhere to go. The main thread uses result and loop, other threads
    // the promise.
    struct Waiting {
        std::optional<KeychainResult> result;
        QPointer<QEventLoop> loop;
        std::promise<KeychainResult> promise;
    };
    auto waiting = std::make_shared<Waiting>();

    if (isMainThread()) {
        QEventLoop loop;
        waiting->loop = &loop;
        keychainRun(operation, item, [waiting](const KeychainResult& result) {
            waiting->result = result;
            if (waiting->loop)
                waiting->loop->quit();
        }, timeout);
        // Testing the result before each exec() covers an answer that came before the loop ran,
        // when quit() would have had nothing to stop.
        while (!waiting->result) {
            // Returns early only if the application is quitting.
            if (loop.exec() != 0 || QCoreApplication::closingDown())
                break;
        }
        if (waiting->result)
            return *waiting->result;
        return {keychainError(Keychain::TimedOutError), {}};
    }

    // Other threads simply block on the future; with the default 10 seconds they give up after 12.
    auto future = waiting->promise.get_future();
    keychainRun(operation, item, [waiting](const KeychainResult& result) {
        waiting->promise.set_value(result);
    }, timeout);
    // The main thread may be busy: allow it a moment beyond the keyring's own time-out.
    if (future.wait_for(timeout + std::chrono::seconds(2)) != std::future_status::ready)
        return {keychainError(Keychain::TimedOutError), {}};
    return future.get();
}

KeychainItem keychainKey(const QString& service, const QString& account)
{
    KeychainItem item;
    item.service = service;
    item.account = account;
    return item;
}

} // namespace

bool Keychain::isServiceReachable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QVariantList name{QStringLiteral("org.freedesktop.secrets")};
    // The service may not be running yet: when nobody owns the name, the bus is asked whether it
    // could start an owner. With no answer to either call this takes up to 6 seconds.
    return keychainBusAnswersTrue(bus, QStringLiteral("NameHasOwner"), name)
        || keychainBusAnswersTrue(bus, QStringLiteral("ListActivatableNames"), {});
}

void Keychain::storeItem(const KeychainItem& item, Callback done, Duration timeout)
{
    keychainRun(KeychainOperation::Store, item, std::move(done), timeout);
}

void Keychain::readItem(const QString& service, const QString& account, Callback done, Duration timeout)
{
    keychainRun(KeychainOperation::Read, keychainKey(service, account), std::move(done), timeout);
}

void Keychain::deleteItem(const QString& service, const QString& account, Callback done, Duration timeout)
{
    keychainRun(KeychainOperation::Delete, keychainKey(service, account), std::move(done), timeout);
}

KeychainResult Keychain::storeItemAndWait(const KeychainItem& item, Duration timeout)
{
    return keychainWait(KeychainOperation::Store, item, timeout);
}

KeychainResult Keychain::readItemAndWait(const QString& service, const QString& account, Duration timeout)
{
    return keychainWait(KeychainOperation::Read, keychainKey(service, account), timeout);
}

KeychainResult Keychain::deleteItemAndWait(const QString& service, const QString& account, Duration timeout)
{
    return keychainWait(KeychainOperation::Delete, keychainKey(service, account), timeout);
}

} // namespace fnd
