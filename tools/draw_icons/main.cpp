// Writes the toolbar images and the program icon as PNG files, and optionally a preview sheet that
// shows every image at 1x and enlarged on light, dark and skin-coloured backgrounds.

#include "icon_painters.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

// Only reports; the caller picks the exit code, 2 for wrong arguments and 1 for a failed write or
// folder.
void fail(const QString &message)
{
    std::fprintf(stderr, "draw_icons: %s\n", qUtf8Printable(message));
}

// Lays out one column per image and one band per background.
QImage previewSheet(const QList<QImage> &images)
{
    constexpr int zoom = 4;
    // The largest design size is 32, so a cell is 144 pixels wide and leaves a margin of 8 on each
    // side; a larger icon would need this constant raised.
    constexpr int cell = 32 * zoom + 16;
    const QList<QColor> backgrounds { QColor(0xf2, 0xf2, 0xf2), QColor(0x2b, 0x2d, 0x31),
        QColor(0xd3, 0xb6, 0x81) };
    // The extra 80 in each band holds the small copies: 8 above, up to 64 for a doubled 32-pixel
    // image, and 8 below.
    const int rowsHigh = int(backgrounds.size()) * (cell + 80);
    QImage sheet(cell * int(images.size()), rowsHigh, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int y = 0;
    for (const QColor &background : backgrounds) {
        p.fillRect(0, y, sheet.width(), cell + 80, background);
        for (int i = 0; i < images.size(); ++i) {
            const QImage &image = images.at(i);
            const int x = i * cell;
            // Enlarged without smoothing, to judge each pixel; then the real size below it.
            const QImage big
                = image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            p.drawImage(x + (cell - big.width()) / 2, y + (cell - big.height()) / 2, big);
            const QImage twice
                = image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // The small copy ends 8 pixels left of the cell's middle and the doubled one starts at
            // the middle, so sizes from 16 to 32 line up alike.
            p.drawImage(x + cell / 2 - image.width() - 8, y + cell + 8, image);
            p.drawImage(x + cell / 2, y + cell + 8, twice);
        }
        y += cell + 80;
    }
    return sheet;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Paints the handbook's toolbar images and icon."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where to write the PNG files."));
    const QCommandLineOption previewOption(QStringLiteral("preview"),
        QStringLiteral("Also write a preview sheet to <file>."), QStringLiteral("file"));
    parser.addOption(previewOption);
    // On --help or an unknown option this call ends the program itself, so the code below sees
    // only parsed input.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        fail(QStringLiteral("expected one output folder; see --help"));
        return 2;
    }
    const QDir folder(args.first());
    // mkpath with a dot creates the folder itself and its missing parents, and succeeds if it is
    // there already.
    if (!folder.mkpath(QStringLiteral("."))) {
        fail(QStringLiteral("cannot create folder %1").arg(folder.path()));
        return 1;
    }

    const auto write = [&folder](const QImage &image, const QString &name) {
        const QString path = folder.filePath(name);
        if (image.save(path, "PNG"))
            return true;
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    };
    QList<QImage> images;
    for (const icons::IconDef &def : icons::allIcons()) {
        const QString name = def.fileName.toString();
        const QImage image = icons::render(def);
        // "name@2x.png" beside "name.png": QIcon picks it on a screen scaled by 1.5 or more.
        const QString twiceName = QString(name).insert(name.lastIndexOf(u'.'), u"@2x");
        // The double-size image is painted anew, not enlarged. The first failure stops the run,
        // and files written before it stay.
        if (!write(image, name) || !write(icons::render(def, 2.0), twiceName))
            return 1;
        images.append(image);
    }
    // The program's icon for menus and docks, beside its 32 x 32 window icon: app-48.png ...
    for (const icons::IconDef &def : icons::allIcons()) {
        if (def.fileName != u"app.png")
            continue;
        for (const int size : { 48, 64, 128, 256 }) {
            // The ratio may be fractional, as 48 / 32 = 1.5, but the design size times the ratio
            // comes back to the whole number render requires.
            if (!write(icons::render(def, qreal(size) / def.size), QStringLiteral("app-%1.png").arg(size)))
                return 1;
        }
    }

    // The sheet uses the 1x images gathered above, so it must come after that loop.
    if (parser.isSet(previewOption)) {
        const QString path = parser.value(previewOption);
        if (!previewSheet(images).save(path, "PNG")) {
            fail(QStringLiteral("cannot write %1").arg(path));
            return 1;
        }
    }
    return 0;
}
