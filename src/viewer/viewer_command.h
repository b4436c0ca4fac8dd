#pragma once

namespace handbook {

// What a reader asks of a viewer with a key, a mouse button or the viewer's context menu. The
// viewer carries each out itself; none reaches the program's windows.
enum class ViewerCommand {
    Back,
    Forward,
    Find, // open the find bar, or move into it
    FindNext, // opens the find bar first when it is closed
    FindPrevious,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Print, // the same print path as ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER)
    PrintPreview,
    Dismiss, // Esc in the page: close the find bar, take away the marks of a searched word
};

} // namespace handbook
