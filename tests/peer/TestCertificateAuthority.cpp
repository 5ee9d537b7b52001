/*
 * Makes a certificate authority and a loopback server certificate with the openssl tool, then
 * loads them to configure TLS servers. Both constructors end in load(), which reads the PEM files
 * that make() wrote to a temporary folder or that a lasting folder already held. A failure on the
 * way aborts the process, so a constructed object holds usable certificates and a key. The two
 * process-wide instances are built on first use.
 */
#include "tests/peer/TestCertificateAuthority.h"

#include "tests/peer/TlsAccepting.h"

#include "platform/foundation/WholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

#include <cstdio>
#include <cstdlib>

namespace peer {
namespace {

// Test set-up cannot go on without certificates: stop loudly rather than let every TLS test
// fail with a confusing verification error.
[[noreturn]] void caFailure(const QString& what)
{
    std::fprintf(stderr, "TestCertificateAuthority: %s\n", qPrintable(what));
    std::abort();
}

// Runs the tool in workDir, which lets make() name its files without a path. The arguments go to
// the process as a list, with no shell between, so a name with spaces needs no quoting.
void runOpenSSL(const QString& workDir, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    // Merged so that the failure message below includes what the tool wrote to its error output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000))
        caFailure(QStringLiteral("the openssl tool could not be started"));
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        caFailure(QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.join(u' '), QString::fromLocal8Bit(process.readAll())));
}

QByteArray readAllOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        caFailure(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

void writeText(const QString& path, const QByteArray& text)
{
    if (QString error; !fnd::WholeFile::write(path, text, &error, 0644))
        caFailure(error);
}

// Unlike readAllOf(), takes a missing file as an ordinary case: the empty result gives a null
// certificate, which makes the constructor create a new set.
QByteArray readAllOrNothing(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority(const QString& commonName)
{
    if (!dir_.isValid())
        caFailure(QStringLiteral("no temporary folder"));
    make(dir_.path(), commonName, 30);
    load(dir_.path());
}

// Remakes the whole set when a file is missing or the server certificate has less than a day left,
// so one with 12 hours to go is replaced. Remaking also replaces the CA: clients that loaded the
// earlier ca.pem must read it again. The commonName matters only when a set is made; a kept one
// retains its old name.
TestCertificateAuthority::TestCertificateAuthority(const QString& commonName, const QString& folder)
{
    if (!QDir().mkpath(folder))
        caFailure(QStringLiteral("no folder %1").arg(folder));
    const QSslCertificate kept(readAllOrNothing(folder + QStringLiteral("/server.pem")), QSsl::Pem);
    if (kept.isNull() || kept.expiryDate() < QDateTime::currentDateTimeUtc().addDays(1)
        || !QFile::exists(folder + QStringLiteral("/ca.pem")) || !QFile::exists(folder + QStringLiteral("/server.key")))
        make(folder, commonName, 365);
    load(folder);
}

// The order matters: signing needs the CA's certificate and key, the server's request and the
// extension file, so these are written first. Files of the same names in the folder are replaced.
void TestCertificateAuthority::make(const QString& d, const QString& commonName, int days)
{
    // Shared by both keys. Without "-nodes" the tool would ask for a passphrase, which nobody is
    // there to type; the key type must stay the one load() names when it reads server.key.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                               QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                               QStringLiteral("-nodes")};

    // With "-x509" the tool writes a self-signed certificate instead of a request; CA:TRUE and
    // keyCertSign are what allow it to sign the server's.
    runOpenSSL(d, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                      + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                    QStringLiteral("-out"), QStringLiteral("ca.pem"),
                                    QStringLiteral("-days"), QString::number(days),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=%1 CA").arg(commonName),
                                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});

    runOpenSSL(d, QStringList{QStringLiteral("req")} + ecKey
                      + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                    QStringLiteral("-out"), QStringLiteral("server.csr"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=localhost")});

    // Clients match the host they connect to against subjectAltName, so each loopback name and
    // address in use must be listed here; the addresses need IP entries, as a DNS entry does not
    // match them.
    writeText(d + QStringLiteral("/server.ext"),
              "basicConstraints=critical,CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n");

    // The extensions come from server.ext, as the request itself carries none of them.
    runOpenSSL(d, {QStringLiteral("x509"), QStringLiteral("-req"),
                   QStringLiteral("-in"), QStringLiteral("server.csr"),
                   QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                   QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                   QStringLiteral("-CAcreateserial"),
                   QStringLiteral("-days"), QString::number(days),
                   QStringLiteral("-extfile"), QStringLiteral("server.ext"),
                   QStringLiteral("-out"), QStringLiteral("server.pem")});
    // Leaves both unencrypted keys readable and writable by their owner alone.
    QFile::setPermissions(d + QStringLiteral("/ca.key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(d + QStringLiteral("/server.key"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestCertificateAuthority::load(const QString& d)
{
    caFile_ = d + QStringLiteral("/ca.pem");
    caCertificate_ = QSslCertificate(readAllOf(caFile_), QSsl::Pem);
    serverCertificate_ = QSslCertificate(readAllOf(d + QStringLiteral("/server.pem")), QSsl::Pem);
    // QSslKey must be told the algorithm: an EC key read as another kind would come out null and
    // end in the failure below.
    serverKey_ = QSslKey(readAllOf(d + QStringLiteral("/server.key")), QSsl::Ec, QSsl::Pem);
    if (caCertificate_.isNull() || serverCertificate_.isNull() || serverKey_.isNull())
        caFailure(QStringLiteral("the certificates made by openssl could not be loaded"));
}

// Call it once per server, as each call to keep() adds another keeper with its own event filter.
void TestCertificateAuthority::serveOver(QSslServer& server) const
{
    server.setSslConfiguration(serverConfiguration());
    TlsAccepting::keep(server);
}

QSslConfiguration TestCertificateAuthority::serverConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setLocalCertificate(serverCertificate_);
    // The server's own certificate comes first, followed by its issuer.
    config.setLocalCertificateChain({serverCertificate_, caCertificate_});
    config.setPrivateKey(serverKey_);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    return config;
}

// A function-local static is built by the first caller, even with several threads, so the openssl
// runs are paid for once per process.
const TestCertificateAuthority& TestCertificateAuthority::shared()
{
    static const TestCertificateAuthority instance(QStringLiteral("QX Test"));
    return instance;
}

// Has its own temporary folder and CA key, so its server certificate fails against shared()'s CA
// although it carries the same loopback names.
const TestCertificateAuthority& TestCertificateAuthority::untrusted()
{
    static const TestCertificateAuthority instance(QStringLiteral("QX Untrusted"));
    return instance;
}

} // namespace peer
