#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace handbook {

// The index files and the typed word are 8-bit text in the Windows-1251 code page.
//
// A character has a code when one byte decodes to exactly that character (ASCII, and the code
// page's letters and signs above 0x7F, no C1 control); any other character, a lone surrogate
// included, is unmappable. No encoder here stands a look-alike or a '?' in for one.

// Encodes text into Windows-1251. Returns nullopt when any character is unmappable: such a word
// must never be matched with a substitute byte standing in for the missing character.
std::optional<QByteArray> toWindows1251(QStringView text);

// Encodes text into Windows-1251, leaving out the unmappable characters (a pair of surrogates is
// one) and adding their number to `dropped`: what the index files are written with.
QByteArray toWindows1251Dropping(QStringView text, qsizetype &dropped);

// Decodes Windows-1251 bytes; every byte has a character.
QString fromWindows1251(const QByteArray &bytes);

} // namespace handbook
