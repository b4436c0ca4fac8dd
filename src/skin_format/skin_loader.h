#pragma once

#include "skin_format/skin.h"

#include <QString>

#include <optional>

namespace handbook {

class OptionsFile;
class SkinFiles;

// Where a skin of a name lies in a folder: the packed file "<name>.asz" when it exists, else the
// folder "<name>" holding "Options.dat"; nothing when neither is there.
struct SkinLocation
{
    QString path;
    bool packed = false;
};
std::optional<SkinLocation> findSkin(const QString &folder, const QString &name);

// Reads a whole skin: "Options.dat", every section the program draws with, every image they
// name. Throws SkinError with a message naming the file, the line or entry and the fault; a skin
// is either read whole or not at all.
Skin loadSkin(const SkinLocation &location, const QString &name);
Skin loadSkin(SkinFiles &files, const QString &name);

// The sections of an options file read into a skin, images from `files`. Exposed for the tests
// and the fuzzers.
Skin readSkin(const OptionsFile &options, SkinFiles &files, const QString &optionsLabel, const QString &name);

// Images of a skin are PNG files of at most this size.
constexpr int kMaxSkinImageSide = 2048;
// Decoded, a skin's images take four bytes a pixel for the whole run, whatever their packed size
// (one colour packs 2048 x 2048 pixels into a few hundred bytes): each image may have at most
// kMaxSkinImagePixels (4 MB decoded), and the images of a skin together at most kMaxSkinPixels
// (16 MB). The Wood skin has 0.14 million pixels in all. Checked from the PNG header, before
// anything is decoded.
constexpr qint64 kMaxSkinImagePixels = 1024 * 1024;
constexpr qint64 kMaxSkinPixels = 4 * 1024 * 1024;

} // namespace handbook
