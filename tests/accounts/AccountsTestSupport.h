#pragma once

#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXRootDataManager.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Model.h"
#include "platform/store/SqliteDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace accounts_test {

// Keychain work needs the private keyring that `scripts/qx test` starts around ctest.
inline bool insidePrivateKeyring()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && !qEnvironmentVariableIsEmpty("QX_KEYRING_PASSWORD");
}

// Whether the store file or its journal files hold the bytes (as UTF-8 or UTF-16).
inline bool storeFilesContain(const QString& path, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16))
            return true;
    }
    return false;
}

// The password the keychain holds for a profile identifier, else "(no item)".
inline QByteArray keychainPassword(qint64 identifier)
{
    const auto read = fnd::Keychain::readItemAndWait(QXRootDataManager::keychainService(), QString::number(identifier));
    return read.ok() ? read.item.value : QByteArray("(no item)");
}

// The store as a kill leaves it after a write its journal holds and the file does not, without
// the journal's index: on a full disk the index cannot be made, so the store cannot even be read.
inline void leaveJournalWithoutIndex(const QString& path)
{
    const QString journal = path + QStringLiteral("-wal");
    {
        store::SqliteDatabase db;
        ASSERT_FALSE(db.open(path, store::SqliteDatabase::OpenMode::ReadWrite));
        ASSERT_FALSE(db.exec("PRAGMA wal_autocheckpoint=0; CREATE TABLE kept_by_the_journal (x); INSERT INTO kept_by_the_journal VALUES (1);"));
        QFile::remove(journal + QStringLiteral(".copy"));
        ASSERT_TRUE(QFile::copy(journal, journal + QStringLiteral(".copy")));
    }
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(journal);
    ASSERT_TRUE(QFile::rename(journal + QStringLiteral(".copy"), journal));
}

// A module's data model with versions made of entity declarations: version name → declare.
inline QXModuleDataModel testDataModel(const QString& name,
                                       const std::vector<std::pair<QString, std::function<void(store::Model&)>>>& versions,
                                       const QString& current)
{
    std::vector<QXModuleDataModel::Version> made;
    // A structured binding reaches the lambda through an init-capture: clang 14 refuses to capture it.
    for (const auto& [versionName, declare] : versions) {
        made.push_back({versionName, [declare = declare] {
                            auto model = store::Model::create();
                            declare(*model);
                            model->finalize();
                            return model;
                        }});
    }
    return QXModuleDataModel(name, std::move(made), current);
}

// Notes: version 1.0 has a text; 1.1 adds a pinned flag.
inline void declareNotes10(store::Model& model)
{
    model.addEntity(QStringLiteral("NotesNote")).addAttribute(QStringLiteral("text"), store::AttributeType::String);
}
inline void declareNotes11(store::Model& model)
{
    declareNotes10(model);
    model.addEntity(QStringLiteral("NotesNote")).addAttribute(QStringLiteral("pinned"), store::AttributeType::Boolean);
}
inline void declareTodo10(store::Model& model)
{
    model.addEntity(QStringLiteral("TodoItem")).addAttribute(QStringLiteral("title"), store::AttributeType::String);
}

inline QXModuleDataModelEntry notesModule(const QString& current)
{
    return {QStringLiteral("QXNotesModuleController"), QStringLiteral("qx-notes"),
            testDataModel(QStringLiteral("QXNotesDataModel"),
                          {{QStringLiteral("QXNotesDataModel_1_0"), declareNotes10},
                           {QStringLiteral("QXNotesDataModel_1_1"), declareNotes11}},
                          current)};
}
inline QXModuleDataModelEntry todoModule()
{
    return {QStringLiteral("QXTodoModuleController"), QStringLiteral("qx-todo"),
            testDataModel(QStringLiteral("QXTodoDataModel"), {{QStringLiteral("QXTodoDataModel_1_0"), declareTodo10}},
                          QStringLiteral("QXTodoDataModel_1_0"))};
}

// Every test starts on an empty data root, with its own keychain service, no registered
// modules and no member makers.
class AccountsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Outside the private keyring nothing may reach a real one.
        if (!insidePrivateKeyring())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void SetUp() override
    {
        ASSERT_TRUE(dataRoot.isValid());
        fnd::paths::setDataRoot(dataRoot.path());
        QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.test.accounts.")
                                              + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QXModuleDataModelRegistry::setModules({});
        QXContextMutable::setMemberMakers({});
    }

    void TearDown() override
    {
        QXModuleDataModelRegistry::setModules({});
        QXContextMutable::setMemberMakers({});
    }

    QString documentsPath(const QString& name) const { return fnd::paths::documents() + QLatin1Char('/') + name; }

    QTemporaryDir dataRoot;
};

} // namespace accounts_test
