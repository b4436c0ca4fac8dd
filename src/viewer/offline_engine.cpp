#include "viewer/offline_engine.h"

#include <QByteArray>
#include <QByteArrayList>

namespace handbook {

namespace {

// The engine's own switches, read once when it starts. The proxy's name resolves nowhere (the
// resolver below finds no name at all), and no address bypasses it: not even the loopback, which
// the engine would otherwise reach directly.
const QByteArrayList kOfflineSwitches {
    "--proxy-server=http://offline.invalid:1",
    "--proxy-bypass-list=<-loopback>",
    "\"--host-resolver-rules=MAP * ~NOTFOUND\"",
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
    "--disable-background-networking",
    "--dns-prefetch-disable",
    "--no-pings",
};

} // namespace

void keepEngineOffline()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QByteArray &flag : kOfflineSwitches) {
        if (!flags.contains(flag))
            flags += ' ' + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace handbook
