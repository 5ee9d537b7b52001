#pragma once

#include "shell/QXCaller.h"

#include <memory>

// Opens the online archive ("qx-archive") from other modules.
class QXArchiveCaller : public QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXArchiveCaller");
    using QXCaller::QXCaller;
    static std::shared_ptr<QXArchiveCaller> caller() { return callerOfClass<QXArchiveCaller>(); }

    // The archive's index opened for one person: "?index_interlocutorID=<number>".
    bool archiveForInterlocutor(qint64 interlocutor);
};
