#pragma once

namespace fixture {

// How long a test waits for an event of the web engine (a page loaded, a script's answer, a
// menu shown) before it gives up: far longer than any of them takes, so that only a fault ends
// the wait. Tests wait for the event, never for this time.
inline constexpr int kTimeout = 20000;

} // namespace fixture
