#include "viewer/offline_engine.h"

#include "viewer/engine_switches.h"

#include <QByteArrayView>

namespace handbook {

namespace {

// The engine's own switches, read once when it starts. The proxy's name resolves nowhere (the
// resolver below finds no name at all), and no address bypasses it: not even the loopback, which
// the engine would otherwise reach directly. They take the place of any the user gave.
struct Switch
{
    QByteArrayView name;
    QByteArrayView value;
};
constexpr Switch kOfflineSwitches[] {
    { "--proxy-server", "http://offline.invalid:1" },
    { "--proxy-bypass-list", "<-loopback>" },
    { "--host-resolver-rules", "MAP * ~NOTFOUND" },
    { "--force-webrtc-ip-handling-policy", "disable_non_proxied_udp" },
    { "--disable-background-networking", {} },
    { "--dns-prefetch-disable", {} },
    { "--no-pings", {} },
};

} // namespace

void keepEngineOffline()
{
    for (const Switch &item : kOfflineSwitches)
        addEngineSwitch(item.name, item.value, SwitchRule::Always);
}

} // namespace handbook
