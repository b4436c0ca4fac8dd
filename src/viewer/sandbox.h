#pragma once

namespace handbook {

// The web engine refuses to start as root while its sandbox is on. Switches the sandbox off
// for this process only when it really runs as root. Call before the application object exists.
void disableWebSandboxIfRoot();

} // namespace handbook
