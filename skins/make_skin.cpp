// Paints the Wood skin's images and packs them with its "Options.dat" into "Wood.asz", a ZIP
// archive as the program reads it. With --folder it also writes the unpacked skin.
//   make_skin <Options.dat> <out.asz> [--folder <dir>]

#include "wood_painter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <zip.h>

namespace {

// Returns the exit status 1, so main can report an error and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "make_skin: %s\n", qUtf8Printable(message));
    return 1;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as an argument: two paths make 3, and the folder option with
    // its directory makes 5. The option is accepted only after both paths.
    if (args.size() != 3 && !(args.size() == 5 && args.at(3) == u"--folder"))
        return fail(QStringLiteral("usage: make_skin <Options.dat> <out.asz> [--folder <dir>]"));

    QFile optionsFile(args.at(1));
    if (!optionsFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args.at(1)));
    // This list owns the bytes that the zip sources below merely point to, so it must stay
    // unchanged until zip_close returns.
    QList<std::pair<QString, QByteArray>> files { { QStringLiteral("Options.dat"), optionsFile.readAll() } };
    for (const wood::SkinImage &image : wood::paintWoodImages())
        files.append({ image.fileName, png(image.image) });

    // The folder is written first, so a failure here leaves an existing archive untouched.
    if (args.size() == 5) {
        const QDir folder(args.at(4));
        folder.mkpath(QStringLiteral("."));
        for (const auto &[name, bytes] : files) {
            QFile out(folder.filePath(name));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return fail(QStringLiteral("cannot write %1").arg(out.fileName()));
        }
    }

    const QString &target = args.at(2);
    QDir().mkpath(QFileInfo(target).absolutePath());
    int error = 0;
    // Truncating drops the entries of an earlier archive, so images no longer painted do not
    // linger in it.
    zip_t *archive = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return fail(QStringLiteral("cannot create %1 (libzip error %2)").arg(target).arg(error));
    for (const auto &[name, bytes] : files) {
        // The buffers stay alive until zip_close writes them.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // A null source becomes index -1, so both failures share the branch below.
        const zip_int64_t index
            = source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // The archive takes over a source only when the add succeeds; after a failure it must be
        // freed here.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return fail(QStringLiteral("cannot add %1 to %2").arg(name, target));
        }
        // A fixed time keeps the archive the same from build to build.
        zip_file_set_mtime(archive, zip_uint64_t(index), 1577836800, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // Compression and writing happen here, so disk errors surface only now. A failed close leaves
    // the archive open: its error text is copied before zip_discard frees it.
    if (zip_close(archive) != 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        return fail(QStringLiteral("cannot write %1 (%2)").arg(target, why));
    }
    return 0;
}
