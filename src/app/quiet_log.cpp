#include "app/quiet_log.h"

#include "viewer/engine_switches.h"

#include <QLoggingCategory>

namespace handbook {

void quietEngineLog()
{
    // Chromium's own log below FATAL: it reports a GPU channel that is still starting, or GL
    // features a virtual display lacks, as errors, though nothing has gone wrong for the reader.
    addEngineSwitch("--log-level", "3");
    // Information is no warning: the engine's set-up dump (qt.webenginecontext), "Sandboxing
    // disabled" and the like. The pages' console ("js") is the pages' business, not the reader's.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n"
                                                    "js.warning=false\n"
                                                    "js.critical=false"));
}

} // namespace handbook
