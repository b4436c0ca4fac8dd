#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

namespace handbook {

// An error raised inside a handler. It ends the handler and is shown by the application's
// error handler; no handler catches it itself.
class HandbookError : public std::runtime_error
{
public:
    explicit HandbookError(const QString &message);
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Where errors that left a handler go. The application installs a sink that shows an error box
// (widgets/error_box.h);
// tests may install their own. Without a sink the message goes to stderr.
using ErrorSink = std::function<void(const QString &message)>;
void setErrorSink(ErrorSink sink);
void reportError(const QString &message);

// Runs one handler: an error escaping it is reported and the event loop goes on. The one place
// where an exception becomes a message.
void runHandler(const std::function<void()> &handler);

} // namespace handbook
