#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>

namespace net {

// Which server certificates the system trusts: the system's CAs plus extra CA files (PEM)
// from the "net/extraCAFiles" setting of fnd::UserDefaults (the QX_EXTRA_CA_FILES environment
// variable, a list separated by ':', is read when the setting is unset). Verification is never
// turned off.
namespace trust {

QStringList extraCAFiles();
void setExtraCAFiles(const QStringList& files); // an empty list unsets the setting
QList<QSslCertificate> extraCertificates();
// Every CA trusted: the system's and the extra ones (reads the whole system store).
QList<QSslCertificate> trustedCertificates();
// A client configuration: TLS 1.2 or later, peer verification on, system + extra CAs (the
// system's looked up on demand while no extra CA is set).
QSslConfiguration clientConfiguration();

} // namespace trust
} // namespace net
