/*
 * Defines the logging categories and, once installLogSinks() has run, sends Qt's messages to two
 * places: stderr gets them all with a timestamp, syslog all but the debug ones.
 */
#include "platform/foundation/Log.h"

#include <QDateTime>

#include <cstdio>
#include <syslog.h>

Q_LOGGING_CATEGORY(lcQX, "qx")
Q_LOGGING_CATEGORY(lcQXNet, "qx.net")
Q_LOGGING_CATEGORY(lcQXStore, "qx.store")
Q_LOGGING_CATEGORY(lcQXUI, "qx.ui")

namespace fnd {

namespace {

// Spelled out because the QtMsgType values are not in order of severity.
int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LOG_DEBUG;
    case QtInfoMsg: return LOG_INFO;
    case QtWarningMsg: return LOG_WARNING;
    case QtCriticalMsg: return LOG_ERR;
    case QtFatalMsg: return LOG_CRIT;
    }
    return LOG_NOTICE;
}

void consoleAndSystemLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray text = message.toUtf8();
    const char* category = context.category ? context.category : "default";
    std::fprintf(stderr, "%s [%s] %s\n",
                 QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8().constData(),
                 category, text.constData());
    // The message is passed as an argument, not as the format, so a percent sign in it is logged
    // as it stands.
    if (type != QtDebugMsg)
        syslog(syslogPriority(type), "[%s] %s", category, text.constData());
}

} // namespace

void installLogSinks()
{
    openlog("qx", LOG_PID, LOG_USER);
    qInstallMessageHandler(consoleAndSystemLog);
}

QString redacted(const QString& secret)
{
    // Counts UTF-8 bytes, not characters: "żó" gives 4.
    return QStringLiteral("<redacted %1 bytes>").arg(secret.toUtf8().size());
}

} // namespace fnd
