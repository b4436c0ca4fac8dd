#pragma once

#include <QString>

#include <stdexcept>

namespace handbook {

// A skin that cannot be read. The message names the file, the line or archive entry and what is
// wrong with it, ready to be shown to the user as it is.
class SkinError final : public std::runtime_error
{
public:
    explicit SkinError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace handbook
