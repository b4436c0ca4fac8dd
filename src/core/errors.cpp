/*
 * Routes errors that escape a handler to one process-wide sink, or to stderr while none is set.
 */
#include "core/errors.h"

#include <cstdio>

namespace handbook {

namespace {
ErrorSink &sink()
{
    static ErrorSink instance;
    return instance;
}
} // namespace

HandbookError::HandbookError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{ }

void setErrorSink(ErrorSink newSink)
{
    sink() = std::move(newSink);
}

void reportError(const QString &message)
{
    if (sink())
        sink()(message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const HandbookError &error) {
        // Caught before its base class so that the stored QString is reported, not the UTF-8
        // what() text decoded as local 8-bit.
        reportError(error.message());
    } catch (const std::exception &error) {
        reportError(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace handbook
