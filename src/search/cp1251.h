#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace handbook {

// The index files and the typed word are 8-bit text in the Windows-1251 code page.

// Encodes text into Windows-1251. Returns nullopt when any character has no Windows-1251 code
// (or the text holds a lone surrogate): such a word must never be matched with a substitute
// byte standing in for the missing character.
std::optional<QByteArray> toWindows1251(const QString &text);

// Decodes Windows-1251 bytes; every byte has a character.
QString fromWindows1251(const QByteArray &bytes);

} // namespace handbook
