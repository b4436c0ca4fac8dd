#include "search/cp1251.h"

#include <QStringDecoder>

#include <array>

namespace handbook {

namespace {

constexpr const char *kCodePage = "windows-1251";

// Opening a converter costs more than decoding a title, and a search decodes many titles; a
// stateless decoder can be reused.
QStringDecoder &decoder()
{
    thread_local QStringDecoder instance(kCodePage, QStringConverter::Flag::Stateless);
    Q_ASSERT(instance.isValid());
    return instance;
}

// Character -> its byte, 0 for none; told by the decoder, so encoding is its exact inverse.
using CodeTable = std::array<unsigned char, 0x10000>;

const CodeTable &codesByCharacter()
{
    static const CodeTable codes = [] {
        CodeTable table {};
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const QString decoded = fromWindows1251(QByteArray(1, char(byte)));
            if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter
                && decoded.at(0).category() != QChar::Other_Control)
                table[decoded.at(0).unicode()] = static_cast<unsigned char>(byte);
        }
        return table;
    }();
    return codes;
}

// The one encoder: the bytes of the mappable characters, and how many were not.
QByteArray encode(QStringView text, qsizetype &dropped)
{
    const CodeTable &codes = codesByCharacter();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (const unsigned char code = codes[c]) {
            out += char(code);
            continue;
        }
        // A pair of surrogates is one character.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++dropped;
    }
    return out;
}

} // namespace

std::optional<QByteArray> toWindows1251(QStringView text)
{
    qsizetype dropped = 0;
    QByteArray bytes = encode(text, dropped);
    if (dropped > 0)
        return std::nullopt;
    return bytes;
}

QByteArray toWindows1251Dropping(QStringView text, qsizetype &dropped)
{
    return encode(text, dropped);
}

QString fromWindows1251(const QByteArray &bytes)
{
    return decoder().decode(bytes);
}

} // namespace handbook
