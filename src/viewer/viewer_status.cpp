/*
 * Turns a viewer operation's returned status into an exception.
 */
#include "viewer/viewer_status.h"

#include "core/errors.h"

namespace handbook {

void checkViewer(const ViewerStatus &status)
{
    // Only code 0 passes; negative codes throw too.
    if (!status.ok())
        throw HandbookError(status.message);
}

} // namespace handbook
