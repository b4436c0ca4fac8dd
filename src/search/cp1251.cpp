#include "search/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace handbook {

namespace {

constexpr const char *kCodePage = "windows-1251";

// Opening a converter costs more than decoding a title, and a search decodes many titles; a
// stateless decoder can be reused. (The encoder cannot: in Qt 6.4 resetting its error flag also
// drops the code page, and a word is encoded once per search anyway.)
QStringDecoder &decoder()
{
    thread_local QStringDecoder instance(kCodePage, QStringConverter::Flag::Stateless);
    Q_ASSERT(instance.isValid());
    return instance;
}

} // namespace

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
    return decoder().decode(bytes);
}

} // namespace handbook
