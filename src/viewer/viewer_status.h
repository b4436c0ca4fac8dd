#pragma once

#include <QString>

namespace handbook {

// What an operation on a page viewer returns: success, or a failure code with the system's
// message for it. The caller turns a failure into an error (see checkViewer).
struct ViewerStatus
{
    int code = 0;
    QString message;

    bool ok() const { return code == 0; }
    static ViewerStatus success() { return {}; }
    static ViewerStatus failure(int code, const QString &message) { return { code, message }; }
};

// Raises a HandbookError carrying the status's message when the status is a failure.
void checkViewer(const ViewerStatus &status);

} // namespace handbook
