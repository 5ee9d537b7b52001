#pragma once

#include <QString>

// The profile's local e-disc files, in "edisc" of the library folder, one folder per QX
// number. So far only its temporary area: copies of files picked for sending, kept until their
// upload has been answered.
class QXEdiscCache {
public:
    explicit QXEdiscCache(const QString& qxId);

    QString temporaryFolder() const;
    // Copies the file into the temporary area under `name` (reduced to a safe file name,
    // replacing an earlier copy of that name); the copy's path, or empty when it failed.
    QString saveFileAtPathToTemporaryCacheWithName(const QString& path, const QString& name) const;
    void removeTemporaryCachedFileWithName(const QString& name) const;
    void clearTemporaryCache() const;

private:
    QString root_;
};
