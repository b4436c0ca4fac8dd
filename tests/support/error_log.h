#pragma once

// Collects the messages of errors that left a handler, instead of showing the error box, for as
// long as it lives; then the error box is the sink again. Hold it in a std::optional member that
// cleanup() resets, so that a failing test does not leave it installed for the next one.

#include "core/errors.h"
#include "widgets/error_box.h"

#include <QStringList>

namespace fixture {

class ErrorLog final
{
public:
    ErrorLog()
    {
        handbook::setErrorSink([this](const QString &message) { m_messages << message; });
    }
    ~ErrorLog() { handbook::setErrorSink(&handbook::showErrorBox); }
    Q_DISABLE_COPY_MOVE(ErrorLog)

    const QStringList &messages() const { return m_messages; }

private:
    QStringList m_messages;
};

} // namespace fixture
