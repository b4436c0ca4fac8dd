#pragma once

#include <QApplication>

namespace handbook {

class FocusMark;

// The application object. Its error handler shows the message of an error that left a handler
// in an error box and lets the event loop go on.
class HandbookApplication final : public QApplication
{
    Q_OBJECT
public:
    HandbookApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The mark on the control that has the keyboard focus, in every window.
    const FocusMark &focusMark() const { return *m_focusMark; }

private:
    FocusMark *m_focusMark = nullptr;
};

} // namespace handbook
