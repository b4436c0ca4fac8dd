#include "cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace handbook {

namespace {
constexpr const char *kCodePage = "windows-1251";
}

std::optional<QByteArray> toWindows1251(const QString &text)
{
    QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
    Q_ASSERT(encoder.isValid());
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // The converter may map a character it cannot hold to a look-alike instead of flagging it;
    // only a faithful round trip proves every character has its own code.
    if (fromWindows1251(bytes) != text)
        return std::nullopt;
    return bytes;
}

QString fromWindows1251(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

} // namespace handbook
