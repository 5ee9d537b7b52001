#pragma once

#include <QString>

// The application's version numbers read from the bundle version "V.R": V holds the version
// with two digits each for minor and micro under the major (20104 is 2.1.4), R the revision.
struct QXAppVersion {
    int major = 0;
    int minor = 0;
    int micro = 0;
    qint64 revision = 0;

    // R is 0 when the text has no "."; unreadable parts read as 0.
    static QXAppVersion fromBundleVersion(const QString& bundleVersion);
    // "2.1.4.350"
    QString dotRevision() const;
    // "2.1.4"
    QString version() const;
    // "350"
    QString revisionText() const { return QString::number(revision); }
    // A configuration's revision text as a number; missing or unreadable counts as 0.
    static qint64 revisionValue(const QString& text);
};
