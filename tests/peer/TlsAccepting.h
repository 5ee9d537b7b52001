#pragma once

#include <QObject>

class QEvent;
class QSslServer;

namespace peer {

// Keeps a TLS listener accepting whatever came before: connections opened and left, clients that
// refuse the certificate or never say a word. The toolkit's listener counts every handshake under
// way against its limit of connections waiting to be taken, stops accepting at that limit and
// starts again only when a connection is taken, so thirty handshakes that never finish would
// stop it for good. Here each handshake has a short bound, the limit leaves room for many at once,
// and the listener accepts again as soon as one of its handshakes ends, however it ends; one
// that ran out of descriptors tries again a moment later.
class TlsAccepting final : public QObject {
public:
    // Handshakes that may be under way at once before the listener waits for one to end.
    static constexpr int kMostHandshakes = 128;
    // How long a client may take over its handshake (restarted once its hello came): short
    // beside the hours a listener runs, long beside the 10 s a first handshake was seen to take
    // on a loaded sanitizer build.
    static constexpr int kHandshakeBoundMs = 30000;
    // How soon a listener that could not accept (no descriptor left) tries again.
    static constexpr int kAcceptRetryMs = 1000;

    // Made a child of `server`, which it watches for as long as both live.
    static void keep(QSslServer& server);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TlsAccepting(QSslServer& server);
    void resumeLater(int delayMs);

    QSslServer& server_;
};

} // namespace peer
