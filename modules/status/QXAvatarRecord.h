#pragma once

#include <QDateTime>
#include <QSet>
#include <QSize>
#include <QString>

// One stored avatar picture: whose it is, which avatar (timestamp and version), its size in
// pixels, the profiles that use it and the folder it was written to. The picture itself is
// read from its file on demand (QXAvatarManagerDatabase::imageForRecord).
class QXAvatarRecord {
public:
    static inline const QString kTypeUser = QStringLiteral("user");

    QString uin;
    QString type = kTypeUser;
    QDateTime timestamp;
    qint32 version = 0;
    QSize pixelSize;
    QSet<QString> owningProfiles;
    QString directoryPath;

    // Five labelled lines (uin, type, timestamp, version, pixel size); the file name is made
    // from them, so a record names its picture without an index.
    QString recordInfo() const;
    // The MD5 of recordInfo followed by ".png".
    QString fileName() const;
    QString imagePath() const;
    // Same picture: owners and folder do not count.
    bool isEqualToRecord(const QXAvatarRecord& other) const;
};
