#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// An application-specific datum that the IM server attaches to a user: the application's
// name, its bytes and a data version. The connection makes one for every entry of an
// extended-status notification whose name is handled. The status subsystem registers its
// kinds ("avatar", "bot", "botCaps", "edisc", "pubdir") as subclasses; a name without a
// registered kind ("Gift" among them) makes the base class. Values: never changed once made.
class QXExtendedStatus {
public:
    // applicationType of each handled name; 0 for any other name.
    enum ApplicationType : int {
        kApplicationTypeOther = 0,
        kApplicationTypeGift = 1,
        kApplicationTypeAvatar = 2,
        kApplicationTypeBot = 3,
        kApplicationTypeBotCaps = 4,
        kApplicationTypeEdisc = 5,
        kApplicationTypePublicDirectory = 6,
    };
    using Maker = std::function<std::shared_ptr<QXExtendedStatus>(const QString& applicationName,
                                                                  const QByteArray& applicationData,
                                                                  quint32 applicationDataVersion)>;

    // Yes exactly for "Gift", "avatar", "bot", "botCaps", "edisc" and "pubdir" (case-sensitive).
    static bool isHandledExtendedStatusForApplicationName(const QString& applicationName);
    static int convertNameToType(const QString& applicationName);
    // An object of the kind registered for the name, else of this class. Never fails.
    static std::shared_ptr<QXExtendedStatus> createExtendedStatusWithApplicationNameDataAndDataVersion(
        const QString& applicationName, const QByteArray& applicationData, quint32 applicationDataVersion);
    // The status subsystem's kind for one name (an empty maker removes it). Main thread, at start.
    static void registerMakerForApplicationName(const QString& applicationName, Maker maker);

    // initWithApplicationName:data:andDataVersion:
    QXExtendedStatus(QString applicationName, QByteArray applicationData, quint32 applicationDataVersion);
    virtual ~QXExtendedStatus() = default;

    const QString& applicationName() const { return applicationName_; }
    const QByteArray& applicationData() const { return applicationData_; }
    quint32 applicationDataVersion() const { return applicationDataVersion_; }
    // The data read as UTF-8 text; null when the data is not valid UTF-8.
    const QString& applicationDataAsString() const { return applicationDataAsString_; }
    int applicationType() const { return applicationType_; }

private:
    QString applicationName_;
    QByteArray applicationData_;
    quint32 applicationDataVersion_ = 0;
    QString applicationDataAsString_;
    int applicationType_ = kApplicationTypeOther;
};
