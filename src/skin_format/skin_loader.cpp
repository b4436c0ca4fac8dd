/*
 * Turns a skin's options file and the PNG images it names into one Skin value, or throws SkinError
 * at the first fault. The path runs from findSkin(), which picks a packed file or a folder,
 * through the two loadSkin() overloads, which open it and parse the options, to readSkin(), which
 * runs one SectionReader for each required section. The readers share one table of decoded images,
 * so a picture named in several places is decoded once and counts once towards the pixel total.
 * Colours left out of a section are derived from ones read earlier in it, so the order of the
 * reads matters.
 */
#include "skin_format/skin_loader.h"

#include "skin_format/options_file.h"
#include "skin_format/skin_error.h"
#include "skin_format/skin_files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <functional>

namespace handbook {

// readSkin() walks this list in order, so with several sections missing the error names the
// earliest one here. The list is built on the first call and handed out by reference afterwards.
const QStringList &Skin::requiredSections()
{
    static const QStringList names { QStringLiteral("PANEL"), QStringLiteral("PANEL_LOW"),
        QStringLiteral("BUTTON"), QStringLiteral("EDIT"), QStringLiteral("SPLITTER"),
        QStringLiteral("FRAME") };
    return names;
}

namespace {

// Why an image's data did not decode; the image reader's own texts are English.
QString imageReaderReason(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("такой вид PNG не поддерживается");
    case QImageReader::DeviceError:
        return QStringLiteral("ошибка чтения");
    default:
        return QStringLiteral("данные рисунка повреждены");
    }
}

// Marks a folder as a skin in findSkin() and is the first file loadSkin() reads.
const QString kOptionsName = QStringLiteral("Options.dat");

// Blends linearly in RGB: t = 0 gives `a`, t = 1 gives `b`, and alpha is not carried over. Black
// text on a white ground with t = 0.55 gives a grey of about 140 in each channel.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Reads the entries of one section into a SkinSection, checking every value it knows.
class SectionReader
{
public:
    // Everything but the label is held by reference, so the section, the files and the image table
    // must outlive the reader; readSkin() uses it as a temporary within one statement.
    SectionReader(const OptionsSection &section, SkinFiles &files, const QString &optionsLabel,
        QHash<QString, QImage> &images)
        : m_section(section)
        , m_files(files)
        , m_label(optionsLabel)
        , m_images(images)
    { }

    // The two required colours come first because the fallbacks below are computed from them. A
    // fallback may itself rest on a fallback: without SelectionColor and ShadowColor, the
    // selection is the section's colour darkened by 160, its HSV value divided by 1.6.
    SkinSection read()
    {
        SkinSection s;
        s.name = m_section.name.toUpper();
        s.normal.color = requiredColour(u"Color");
        s.normal.textColor = requiredColour(u"TextColor");
        s.normal.borderColor = colour(u"BorderColor", s.normal.color.darker(170));
        s.lightColor = colour(u"LightColor", s.normal.color.lighter(135));
        s.shadowColor = colour(u"ShadowColor", s.normal.color.darker(160));
        s.focusColor = colour(u"FocusColor", s.normal.textColor);
        s.selectionColor = colour(u"SelectionColor", s.shadowColor);
        s.selectionTextColor = colour(u"SelectionTextColor", QColor(Qt::white));

        // The prefix builds the keys: "Hover" reads HoverColor, HoverTextColor, HoverBorderColor
        // and HoverImage. A missing colour takes the fallback passed in, but a missing image stays
        // null and does not borrow the normal one.
        const auto state = [&](SkinStateLook &look, const QString &prefix, const QColor &color,
                               const QColor &text, const QColor &border) {
            look.color = colour(prefix + QStringLiteral("Color"), color);
            look.textColor = colour(prefix + QStringLiteral("TextColor"), text);
            look.borderColor = colour(prefix + QStringLiteral("BorderColor"), border);
            look.image = image(prefix + QStringLiteral("Image"));
        };
        s.normal.image = image(QStringLiteral("Image"));
        state(s.hover, QStringLiteral("Hover"), s.normal.color.lighter(112), s.normal.textColor,
            s.normal.borderColor);
        state(s.pressed, QStringLiteral("Pressed"), s.normal.color.darker(118), s.normal.textColor,
            s.normal.borderColor);
        // Unlike the other states, the focused border falls back to the focus colour, so focus
        // shows even when the section sets no Focused keys.
        state(s.focused, QStringLiteral("Focused"), s.normal.color, s.normal.textColor, s.focusColor);
        state(s.disabled, QStringLiteral("Disabled"), s.normal.color,
            mix(s.normal.textColor, s.normal.color, 0.55), s.normal.borderColor);
        s.texture = image(QStringLiteral("Texture"));

        // The texture is left out on purpose of this test and of the size check below: a section
        // with only a texture needs no Slices.
        const bool anyImage = !s.normal.image.isNull() || !s.hover.image.isNull() || !s.pressed.image.isNull()
            || !s.focused.image.isNull() || !s.disabled.image.isNull();
        if (const OptionsEntry *e = m_section.entry(u"Slices"))
            s.slices = slices(*e);
        else if (anyImage)
            fail(m_section.line,
                QStringLiteral("[%1] называет рисунки из девяти частей, но не задаёт «Slices»").arg(s.name));
        // A non-null image here implies that Slices exists, since the branch above has thrown
        // otherwise; that is why its entry can be dereferenced for the line number. At least one
        // pixel must remain between the cuts: left 8 and right 8 refuse an image 16 wide and
        // accept one 17 wide.
        for (const QImage *img :
            { &s.normal.image, &s.hover.image, &s.pressed.image, &s.focused.image, &s.disabled.image }) {
            if (!img->isNull()
                && (s.slices.left() + s.slices.right() >= img->width()
                    || s.slices.top() + s.slices.bottom() >= img->height()))
                fail(m_section.entry(u"Slices")->line,
                    QStringLiteral(
                        "разрезы «Slices» раздела [%1] не оставляют середины у его рисунков %2 x %3")
                        .arg(s.name)
                        .arg(img->width())
                        .arg(img->height()));
        }

        // These keys are looked up in whichever section is being read, so a bad CaptionHeight is
        // an error in [EDIT] as well.
        s.captionHeight = integer(u"CaptionHeight", 24, 16, 64);
        s.borderWidth = integer(u"BorderWidth", 4, 1, 16);
        s.inactiveTextColor = colour(u"InactiveTextColor", mix(s.normal.textColor, s.normal.color, 0.4));
        s.buttonColor = colour(u"ButtonColor", s.normal.color);
        s.buttonHoverColor = colour(u"ButtonHoverColor", s.buttonColor.lighter(125));
        s.buttonPressedColor = colour(u"ButtonPressedColor", s.buttonColor.darker(130));
        s.buttonGlyphColor = colour(u"ButtonGlyphColor", s.normal.textColor);
        s.closeHoverColor = colour(u"CloseHoverColor", QColor(0xB0, 0x30, 0x20));
        return s;
    }

private:
    // Being noreturn, it lets callers use an entry pointer right after the null check that calls
    // it.
    [[noreturn]] void fail(int line, const QString &what) const
    {
        throw SkinError(QStringLiteral("%1, строка %2: %3").arg(m_label).arg(line).arg(what));
    }

    QColor parseColour(const OptionsEntry &e) const
    {
        const QString &v = e.value;
        // The form is checked by hand because QColor::fromString() also takes names such as "red"
        // and short forms such as "#123". Here "#1a2B3c" passes, while "#123" fails on its length
        // of 4.
        bool ok = v.size() == 7 && v.startsWith(u'#');
        for (qsizetype i = 1; ok && i < v.size(); ++i) {
            const char16_t c = v.at(i).unicode();
            ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        }
        if (!ok)
            fail(e.line,
                QStringLiteral("«%1» в [%2] равно «%3», а не цвету вида #RRGGBB")
                    .arg(e.key, m_section.name, v));
        return QColor::fromString(v);
    }

    QColor requiredColour(QStringView key) const
    {
        const OptionsEntry *e = m_section.entry(key);
        if (!e)
            fail(m_section.line, QStringLiteral("[%1] не задаёт «%2»").arg(m_section.name, key));
        return parseColour(*e);
    }

    // The fallback serves a missing key only; a key with a malformed value is an error.
    QColor colour(QStringView key, const QColor &fallback) const
    {
        const OptionsEntry *e = m_section.entry(key);
        return e ? parseColour(*e) : fallback;
    }

    int integer(QStringView key, int fallback, int low, int high) const
    {
        const OptionsEntry *e = m_section.entry(key);
        if (!e)
            return fallback;
        // toInt() clears `ok` for empty, non-numeric and overflowing text, and both bounds are
        // themselves allowed.
        bool ok = false;
        const int value = e->value.toInt(&ok);
        if (!ok || value < low || value > high)
            fail(e->line,
                QStringLiteral("«%1» в [%2] равно «%3», а не целому числу от %4 до %5")
                    .arg(e->key, m_section.name, e->value)
                    .arg(low)
                    .arg(high));
        return value;
    }

    QMargins slices(const OptionsEntry &e) const
    {
        // Repeated spaces count as one separator. "8 4 8 6" gives left 8, top 4, right 8, bottom
        // 6, the order QMargins takes; the loop stops at the first bad number.
        const QStringList parts = e.value.split(u' ', Qt::SkipEmptyParts);
        int v[4] = {};
        bool ok = parts.size() == 4;
        for (int i = 0; ok && i < 4; ++i) {
            v[i] = parts.at(i).toInt(&ok);
            ok = ok && v[i] >= 0 && v[i] <= 256;
        }
        if (!ok)
            fail(e.line,
                QStringLiteral("«%1» в [%2] равно «%3», а не четырём целым числам от 0 до 256 (слева, "
                               "сверху, справа, снизу)")
                    .arg(e.key, m_section.name, e.value));
        return QMargins(v[0], v[1], v[2], v[3]);
    }

    // Returns a null image when the key is absent, which read() takes as "no picture". A key that
    // is present must lead to a decoded image or an exception.
    QImage image(const QString &key) const
    {
        const OptionsEntry *e = m_section.entry(key);
        if (!e)
            return {};
        const QString &name = e->value;
        if (!SkinFiles::isPlainName(name))
            fail(e->line,
                QStringLiteral("«%1» в [%2] равно «%3», а не простому имени файла внутри скина")
                    .arg(e->key, m_section.name, name));
        // A hit skips the read and all limits below, which the picture passed when it was first
        // decoded. The key is the name as written, so two spellings make two entries.
        if (const auto it = m_images.constFind(name); it != m_images.constEnd())
            return it.value();
        if (!m_files.contains(name))
            fail(e->line,
                QStringLiteral("рисунка «%1» из «%2» в [%3] нет в скине").arg(name, e->key, m_section.name));
        // The buffer works on `bytes` and the reader on the buffer, so both must stay alive until
        // reader.read() is done.
        QByteArray bytes = m_files.read(name);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setDecideFormatFromContent(false);
        const QSize size = reader.size();
        if (!reader.canRead() || !size.isValid())
            throw SkinError(QStringLiteral("%1: это не рисунок PNG (его называет «%2» в [%3], %4, строка %5)")
                                .arg(m_files.labelOf(name), e->key, m_section.name, kOptionsName)
                                .arg(e->line));
        if (size.width() > kMaxSkinImageSide || size.height() > kMaxSkinImageSide)
            throw SkinError(
                QStringLiteral("%1: рисунок %2 x %3 пикселей, больше допустимых для скина %4 x %4")
                    .arg(m_files.labelOf(name))
                    .arg(size.width())
                    .arg(size.height())
                    .arg(kMaxSkinImageSide));
        // The side limit alone is not enough: 2048 x 512 is exactly 1048576 pixels and passes,
        // while 2048 x 513 passes the side check and fails here.
        const qint64 pixels = qint64(size.width()) * size.height();
        if (pixels > kMaxSkinImagePixels)
            throw SkinError(QStringLiteral(
                "%1: рисунок %2 x %3 пикселей, больше %4 пикселей, допустимых для рисунка скина")
                                .arg(m_files.labelOf(name))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(kMaxSkinImagePixels));
        // The new picture is not in the table yet, so it is added once. Four images of 1024 x 1024
        // reach the total of 4194304 exactly and pass; a fifth image of any size is refused.
        qint64 total = pixels;
        for (const QImage &decoded : std::as_const(m_images))
            total += qint64(decoded.width()) * decoded.height();
        if (total > kMaxSkinPixels)
            throw SkinError(
                QStringLiteral("%1: с этим рисунком в рисунках скина %2 пикселей, больше %3, допустимых "
                               "для всего скина")
                    .arg(m_files.labelOf(name))
                    .arg(total)
                    .arg(kMaxSkinPixels));
        QImage img = reader.read();
        if (img.isNull())
            throw SkinError(QStringLiteral("%1: рисунок PNG не читается (%2)")
                                .arg(m_files.labelOf(name), imageReaderReason(reader.error())));
        // Opaque images stay opaque: they draw faster and need no conversion.
        if (img.hasAlphaChannel())
            img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Stored after the conversion, so later hits get the premultiplied form. A picture that
        // failed has thrown before this and never enters the table.
        m_images.insert(name, img);
        return img;
    }

    const OptionsSection &m_section;
    SkinFiles &m_files;
    QString m_label;
    QHash<QString, QImage> &m_images;
};

} // namespace

std::optional<SkinLocation> findSkin(const QString &folder, const QString &name)
{
    // An empty folder would make QDir mean the current directory, and an empty name would look for
    // ".asz" or take the folder itself as the skin.
    if (folder.isEmpty() || name.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    const QString packed = dir.filePath(name + QStringLiteral(".asz"));
    // A directory that happens to be called "<name>.asz" does not count, and the search goes on to
    // the unpacked folder.
    if (QFileInfo(packed).isFile())
        return SkinLocation { packed, true };
    const QString unpacked = dir.filePath(name);
    if (QFileInfo::exists(QDir(unpacked).filePath(kOptionsName)))
        return SkinLocation { unpacked, false };
    return std::nullopt;
}

Skin readSkin(const OptionsFile &options, SkinFiles &files, const QString &optionsLabel, const QString &name)
{
    Skin skin;
    skin.name = name;
    skin.source = files.label();
    // Lives for one skin, across all its sections, which is what makes the pixel total hold for
    // the whole skin.
    QHash<QString, QImage> images;
    // Sections outside the required list are not looked at, so their contents cannot make the skin
    // fail here.
    for (const QString &required : Skin::requiredSections()) {
        const OptionsSection *section = options.section(required);
        if (!section)
            throw SkinError(QStringLiteral("%1: нет раздела [%2]").arg(optionsLabel, required));
        skin.sections.insert(required, SectionReader(*section, files, optionsLabel, images).read());
    }
    return skin;
}

Skin loadSkin(SkinFiles &files, const QString &name)
{
    if (!files.contains(kOptionsName))
        throw SkinError(QStringLiteral("%1: нет файла «%2»").arg(files.label(), kOptionsName));
    // This label names the options file in errors of both the parser and the section readers,
    // while Skin::source gets the label of the skin as a whole.
    const QString label = files.labelOf(kOptionsName);
    const OptionsFile options = OptionsFile::parse(files.read(kOptionsName, OptionsFile::kMaxBytes), label);
    return readSkin(options, files, label, name);
}

Skin loadSkin(const SkinLocation &location, const QString &name)
{
    // The files stay open for this call only: the pointer destroys them on return and also when
    // loading throws.
    const std::unique_ptr<SkinFiles> files
        = location.packed ? SkinFiles::openPacked(location.path) : SkinFiles::openFolder(location.path);
    return loadSkin(*files, name);
}

} // namespace handbook
