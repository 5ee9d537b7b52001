#pragma once

#include "shell/QXCaller.h"

// The caller of web applications: its scheme is fixed, "qx-webapp".
class QXCallerWebApplication : public QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXCallerWebApplication");
    static inline const QString kScheme = QStringLiteral("qx-webapp");

    using QXCaller::QXCaller;

    static std::shared_ptr<QXCallerWebApplication> caller() { return callerWithScheme<QXCallerWebApplication>(kScheme); }
};
