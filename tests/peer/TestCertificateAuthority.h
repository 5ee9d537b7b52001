#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace peer {

// A throw-away certificate authority made at test time (with the openssl tool), and a server
// certificate it signs for the loopback names. The CA's PEM file is what a client's trust
// setting names; nothing here is trusted by default.
class TestCertificateAuthority {
public:
    // Makes (once per process, then shared) a CA and a server certificate for
    // "localhost", "127.0.0.1" and "::1".
    static const TestCertificateAuthority& shared();

    QString caFile() const { return caFile_; } // PEM of the CA certificate
    QSslCertificate caCertificate() const { return caCertificate_; }
    QSslCertificate serverCertificate() const { return serverCertificate_; }
    QSslKey serverKey() const { return serverKey_; }
    // A server configuration (TLS 1.2+) with the certificate, key and chain above.
    QSslConfiguration serverConfiguration() const;
    // Makes `server` serve that configuration, accepting whatever came before (TlsAccepting).
    void serveOver(QSslServer& server) const;

    // A second, unrelated CA's server certificate: a client trusting only caFile() refuses it.
    static const TestCertificateAuthority& untrusted();

    explicit TestCertificateAuthority(const QString& commonName);
    // A CA kept in `folder`: made there (valid a year) when the folder holds none yet or its
    // server certificate has expired, else read back, so clients keep trusting the same CA file.
    TestCertificateAuthority(const QString& commonName, const QString& folder);

private:
    void make(const QString& folder, const QString& commonName, int days);
    void load(const QString& folder);

    QTemporaryDir dir_;
    QString caFile_;
    QSslCertificate caCertificate_;
    QSslCertificate serverCertificate_;
    QSslKey serverKey_;
};

} // namespace peer
