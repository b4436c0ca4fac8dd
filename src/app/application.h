#pragma once

#include <QApplication>

namespace handbook {

// The application object. Its error handler shows the message of an error that left a handler
// in an error box and lets the event loop go on. Its child FocusMark marks the control that has
// the keyboard focus, in every window.
class HandbookApplication final : public QApplication
{
    Q_OBJECT
public:
    HandbookApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace handbook
