#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <span>

namespace handbook {

struct SourceFile
{
    QStringView path; // below source/, '/'-separated
    QByteArrayView bytes;
};

// The help window's pages as HTML sources, with their pictures, made at build time from the one
// home of the help texts (tools/sample/help_texts.py), which the sample's help archives come
// from too.
std::span<const SourceFile> helpSourceFiles();

} // namespace handbook
