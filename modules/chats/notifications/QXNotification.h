#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>

// One notification to be counted by the notification centre: the module scheme it belongs to
// ("qx-chats"), the module URL it leads to (its text names the notification's record), the
// alert text ("Server notification" marks a notification of the notification service), the
// sound resource to play or none, and whether the device should vibrate. Also what readers of
// a scheme's list get back (then `count` holds the record's count).
class QXNotification {
public:
    QXNotification() = default;
    // initWithScheme:url:andDescription:soundFile:vibration: (the creation date is now).
    QXNotification(const QString& scheme, const QUrl& url, const QString& description,
                   const QString& soundFile = QString(), bool vibration = false);
    static QXNotification initWithSchemeUrlAndDescriptionSoundFileVibration(const QString& scheme, const QUrl& url,
                                                                          const QString& description,
                                                                          const QString& soundFile, bool vibration)
    {
        return QXNotification(scheme, url, description, soundFile, vibration);
    }
    // Without sound or vibration.
    static QXNotification notificationWithSchemeUrlAndDescription(const QString& scheme, const QUrl& url,
                                                                  const QString& description)
    {
        return QXNotification(scheme, url, description);
    }

    QString scheme;
    QUrl url;
    QString description;
    int count = 0;
    QString soundFile;
    bool vibration = false;
    QDateTime creationDate;

    // The URL's text, which identifies the notification's record.
    QString absoluteString() const { return url.toString(); }

    // The same notification whenever it was made.
    bool operator==(const QXNotification& other) const
    {
        return scheme == other.scheme && url == other.url && description == other.description && count == other.count
            && soundFile == other.soundFile && vibration == other.vibration;
    }
};

Q_DECLARE_METATYPE(QXNotification)
