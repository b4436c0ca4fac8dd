/*
 * Checks how a skin is read, from the text of its options up to the loaded Skin, both from a ZIP
 * archive and from a folder. The tests for faults build a damaged input with the fixture, run the
 * reader through errorOf() and compare the Russian message, so the wording is part of what they
 * fix. The others load sound skins and look at their values, or ask findSkin() which form it
 * picks. Tests that write files use their own temporary folder and share no members.
 * damagedSkinsSayWhatIsWrong() does move the process into its folder, which is then deleted, so
 * later tests cannot count on the current folder.
 */
#include "skin_format/options_file.h"
#include "skin_format/skin_error.h"
#include "skin_format/skin_files.h"
#include "skin_format/skin_loader.h"
#include "support/skin_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace handbook;
namespace fx = skinfixture;

namespace {

// Returns the message of the SkinError that the action raises, or a fixed text if it raises none.
// That text matches no expected message, so an input wrongly accepted fails the row and shows why.
// Other exceptions are not caught.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const SkinError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// Qt Test then runs once for each row.
class TestSkinFormat final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsAreReadWithTheirLines()
    {
        const QByteArray text = "\xEF\xBB\xBF; a comment\r\n"
                                "[Panel]\r\n"
                                "  color =  #102030  \r\n"
                                "# another comment\r\n"
                                "[FUTURE_SECTION]\n"
                                "SomethingNew = with spaces, kept\n"
                                "[BUTTON]\n"
                                "Image = images/face.png\n";
        const OptionsFile file = OptionsFile::parse(text, QStringLiteral("Options.dat"));
        // Panel, FUTURE_SECTION and BUTTON: a section with an unknown name is kept, not refused.
        QCOMPARE(file.sections().size(), 3);
        // Names are looked up without regard to case: the text has "[Panel]" and "color", the
        // calls ask for PANEL, COLOR and Color.
        const OptionsSection *panel = file.section(u"PANEL");
        QVERIFY(panel);
        QCOMPARE(panel->line, 2);
        QVERIFY(panel->entry(u"COLOR"));
        // The spaces around the value are gone but its "#" is kept. That sign starts a comment
        // only at the beginning of a line.
        QCOMPARE(panel->entry(u"COLOR")->value, QStringLiteral("#102030"));
        QCOMPARE(panel->entry(u"Color")->line, 3);
        QCOMPARE(file.section(u"future_section")->entry(u"SomethingNew")->value,
            QStringLiteral("with spaces, kept"));
        QCOMPARE(file.section(u"BUTTON")->entry(u"Image")->value, QStringLiteral("images/face.png"));
        // A section that is not there gives a null pointer, which is why the result has to be
        // tested before it is used.
        QVERIFY(!file.section(u"EDIT"));
    }

    // The messages are beginnings only, as the test compares with startsWith(). A row may stop
    // early and leave the rest of the wording open.
    void optionsFaultsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::addRow("entry before any section")
            << QByteArray("Color = #000000\n") << "Options.dat, строка 1: «Color» стоит до первого раздела";
        QTest::addRow("unclosed section")
            << QByteArray("\n[PANEL\n") << "Options.dat, строка 2: имя раздела должно кончаться знаком «]»";
        // The blank between the brackets is trimmed away, so the message quotes an empty name.
        QTest::addRow("empty section name")
            << QByteArray("[ ]\n") << "Options.dat, строка 1: «» — не имя раздела";
        // "[A]" and "[a]" are the same section. The message quotes the repeated spelling and gives
        // both lines, 3 and 1.
        QTest::addRow("section twice") << QByteArray(
            "[A]\n[B]\n[a]\n") << "Options.dat, строка 3: раздел [a] указан дважды (впервые в строке 1)";
        // The same rule for keys: "Color" and "color" clash within one section, and the later
        // spelling is the one quoted.
        QTest::addRow("key twice")
            << QByteArray("[A]\nColor=#000000\ncolor=#111111\n")
            << "Options.dat, строка 3: «color» указан в [A] дважды (впервые в строке 2)";
        QTest::addRow("neither entry nor section") << QByteArray(
            "[A]\njust words\n") << "Options.dat, строка 2: ожидалось «[РАЗДЕЛ]» или «Ключ = Значение»";
        // A line with an equals sign is taken as an entry, so the fault reported is the space in
        // its key and not the form of the line.
        QTest::addRow("bad key") << QByteArray("[A]\nmy key = 1\n")
                                 << "Options.dat, строка 2: «my key» — не имя ключа";
        // The bytes FF and FE occur nowhere in valid UTF-8. The message must name the line they
        // stand in, not just the file.
        QTest::addRow("not UTF-8") << QByteArray("[A]\nName = \xff\xfe\n")
                                   << "Options.dat, строка 2: строка не в кодировке UTF-8";
        // The length is given because the literal would otherwise end at its zero byte: 4 bytes
        // for the first line and 11 for the second make 15.
        QTest::addRow("zero byte") << QByteArray("[A]\nName = a\0b\n", 15)
                                   << "Options.dat, строка 2: в строке нулевой байт";
        // The second line has 7 + 2000 = 2007 bytes and no line end, so the limit has to hold for
        // an unfinished last line too.
        QTest::addRow("line too long") << (QByteArray("[A]\nName = ") + QByteArray(2000, 'x'))
                                       << "Options.dat, строка 2: строка длиннее 1024 байт";
        // Nothing but line ends, which are no fault in themselves, so only the size can be
        // refused: 262144 + 1 bytes. The message names no line because the fault belongs to the
        // whole text.
        QTest::addRow("file too large")
            << QByteArray(OptionsFile::kMaxBytes + 1, '\n') << "Options.dat: 262145 байт, больше 262144";
    }
    void optionsFaultsNameTheLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const QString got = errorOf([&] { OptionsFile::parse(text, QStringLiteral("Options.dat")); });
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }

    // With packed set, a row uses zipBytes and leaves files empty; otherwise it is the other way
    // round. The messages differ in the same way: "Wood.asz: Options.dat" for an archive,
    // "Wood/Options.dat" for a folder.
    void damagedSkinsSayWhatIsWrong_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QByteArray>("zipBytes");
        QTest::addColumn<fx::Files>("files");
        QTest::addColumn<QString>("message");

        const fx::Files good = fx::goodFiles();
        const QByteArray goodZip = fx::zip(good);
        // Gives the good skin with one file changed, so that each row has a single fault. The
        // named file is left out of the copy and, unless the bytes are null, added again at the
        // end with the new content.
        const auto with = [&good](const QString &name, const QByteArray &bytes) {
            fx::Files files;
            for (const auto &file : good) {
                if (file.first != name)
                    files.append(file);
            }
            // Null and empty differ here: {} removes the file, while QByteArray("") would put an
            // empty one in its place.
            if (!bytes.isNull())
                files.append({ name, bytes });
            return files;
        };
        const QString options = QStringLiteral("Options.dat");
        const QString face = QStringLiteral("face.png");

        // A ZIP archive keeps its directory at the end, so the first half alone has lost the list
        // of its entries.
        QTest::addRow("truncated ZIP") << true << goodZip.left(goodZip.size() / 2) << fx::Files {}
                                       << "Wood.asz: это не читаемый архив ZIP";
        // An empty file gets a message of its own instead of the one for an unreadable archive.
        QTest::addRow("empty file") << true << QByteArray("") << fx::Files {} << "Wood.asz: файл пуст";
        QTest::addRow("text, not a ZIP") << true << QByteArray("[PANEL]\nColor = #000000\n") << fx::Files {}
                                         << "Wood.asz: это не читаемый архив ZIP";
        QTest::addRow("ZIP without Options.dat")
            << true << fx::zip(with(options, {})) << fx::Files {} << "Wood.asz: нет файла «Options.dat»";
        QTest::addRow("bad colour")
            << true << fx::zip(with(options, fx::options().replace("#304050", "#30405G"))) << fx::Files {}
            << "Wood.asz: Options.dat, строка 11: «Color» в [BUTTON] равно «#30405G», а не "
               "цвету вида #RRGGBB";
        // "[FRAMES]" is accepted as an unknown section, so what gets reported is the required one
        // that is now absent, without a line number.
        QTest::addRow("missing section")
            << true << fx::zip(with(options, fx::options().replace("[FRAME]", "[FRAMES]"))) << fx::Files {}
            << "Wood.asz: Options.dat: нет раздела [FRAME]";
        QTest::addRow("missing image")
            << true << fx::zip(with(face, {})) << fx::Files {}
            << "Wood.asz: Options.dat, строка 13: рисунка «face.png» из «Image» в [BUTTON] "
               "нет в скине";
        // The content decides, not the ".png" in the name.
        QTest::addRow("image that is not an image")
            << true << fx::zip(with(face, "GIF89a, or so it says")) << fx::Files {}
            << "Wood.asz: face.png: это не рисунок PNG";
        // 4096 x 1 is only 4096 pixels, far below the pixel limit, so this row tests the limit on
        // a side. The next one tests the product: 1025 x 1024 = 1,049,600 pixels against 1,048,576
        // allowed.
        QTest::addRow("image too large") << true << fx::zip(with(face, fx::png(4096, 1))) << fx::Files {}
                                         << "Wood.asz: face.png: рисунок 4096 x 1 пикселей, больше";
        // Pixels, not packed bytes: one colour packs a million pixels into a few kilobytes.
        QTest::addRow("image of more pixels than a skin's image may have")
            << true << fx::zip(with(face, fx::png(1025, 1024))) << fx::Files {}
            << "Wood.asz: face.png: рисунок 1025 x 1024 пикселей, больше 1048576 пикселей";
        // Each added image has exactly the 1,048,576 pixels that one image may have. With the 8 x
        // 8 face the sum is 64 + 4 x 1,048,576 = 4,194,368, which passes the total only at the
        // last image, so the message names d.png.
        fx::Files large = with(options,
            fx::options(
                "HoverImage = a.png\nPressedImage = b.png\nFocusedImage = c.png\nDisabledImage = d.png\n"));
        for (const char *name : { "a.png", "b.png", "c.png", "d.png" })
            large.append({ QString::fromLatin1(name), fx::png(1024, 1024) });
        QTest::addRow("images of more pixels than a skin may have in all")
            << true << fx::zip(large) << fx::Files {}
            << "Wood.asz: d.png: с этим рисунком в рисунках скина 4194368 пикселей, больше "
               "4194304";
        // The name itself is refused, with the line of Options.dat it stands in, and not reported
        // as an image that is missing.
        QTest::addRow("image name leaving the skin")
            << true << fx::zip(with(options, fx::options().replace("face.png", "../face.png")))
            << fx::Files {}
            << "Wood.asz: Options.dat, строка 13: «Image» в [BUTTON] равно «../face.png», а не простому "
               "имени файла";
        // The face is 8 pixels wide and high. Slices of 4 on both sides use up all 8, while the
        // good skin's slices of 2 leave a middle of 4.
        QTest::addRow("slices cut away the middle")
            << true << fx::zip(with(options, fx::options().replace("Slices = 2 2 2 2", "Slices = 4 4 4 4")))
            << fx::Files {}
            << "Wood.asz: Options.dat, строка 14: разрезы «Slices» раздела [BUTTON] не оставляют середины";
        // Only the size in the header is changed; the entry itself stays small. The claim alone
        // must lead to the refusal, before room for 1,073,741,824 bytes is set aside.
        QTest::addRow("1 GB entry claimed by the ZIP header")
            << true << fx::claimSize(goodZip, "face.png", 1u << 30) << fx::Files {}
            << "Wood.asz: face.png: по заголовку архива в файле 1073741824 байт, больше 4194304";
        // Here the header tells the truth: 5 x 1024 x 1024 = 5,242,880 bytes. Zeros pack so well
        // that the archive itself stays small.
        QTest::addRow("entry larger than a skin's file may be")
            << true << fx::zip(with(face, QByteArray(5 * 1024 * 1024, '\0'))) << fx::Files {}
            << "Wood.asz: face.png: по заголовку архива в файле 5242880 байт";
        // The reverse lie: 100 bytes claimed and 1 MiB unpacked. The claim passes the check of the
        // header, so the bytes have to be counted while unpacking as well.
        QTest::addRow("header claims fewer bytes than the entry unpacks to")
            << true << fx::claimSize(fx::zip(with(face, QByteArray(1024 * 1024, '\0'))), "face.png", 100)
            << fx::Files {} << "Wood.asz: face.png: файл распаковывается в";

        QTest::addRow("folder without Options.dat")
            << false << QByteArray() << with(options, {}) << "Wood: нет файла «Options.dat»";
        // Without its "#" the value is no colour, although its six digits are valid.
        QTest::addRow("folder, bad colour")
            << false << QByteArray() << with(options, fx::options().replace("#F8F0E0", "F8F0E0"))
            << "Wood/Options.dat, строка 16: «Color» в [EDIT] равно «F8F0E0»";
        QTest::addRow("folder, missing image")
            << false << QByteArray() << with(face, {}) << "Wood/Options.dat, строка 13: рисунка «face.png»";
    }
    void damagedSkinsSayWhatIsWrong()
    {
        QFETCH(bool, packed);
        QFETCH(QByteArray, zipBytes);
        QFETCH(fx::Files, files);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path())); // messages name the skin by the path it was opened with
        QString got;
        if (packed) {
            QVERIFY(fx::writeFile(QStringLiteral("Wood.asz"), zipBytes));
            // The flag in SkinLocation tells the loader which form to expect: true for the
            // archive, false for the folder in the other branch.
            got = errorOf([] {
                loadSkin(SkinLocation { QStringLiteral("Wood.asz"), true }, QStringLiteral("Wood"));
            });
        } else {
            QVERIFY(fx::writeFolder(QStringLiteral("Wood"), files));
            got = errorOf([] {
                loadSkin(SkinLocation { QStringLiteral("Wood"), false }, QStringLiteral("Wood"));
            });
        }
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }

    // Paths that exist but are no regular files must be refused by their kind, since reading them
    // could wait or go on for ever.
    void filesThatAreNoFilesAreRefused()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("Wood.asz"));
        // Nobody writes to this FIFO, so a plain blocking open would never return and the test
        // would hang.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(errorOf([&] {
            SkinFiles::openPacked(fifo);
        }).endsWith(QStringLiteral("Wood.asz: это не обычный файл")));

        QVERIFY(fx::writeFolder(dir.filePath(QStringLiteral("Wood")), fx::goodFiles()));
        // A link cannot be created while a file of that name exists, so the real image goes first.
        QFile::remove(dir.filePath(QStringLiteral("Wood/face.png")));
        // /dev/zero reports no size and never ends, so neither a size check nor reading to the end
        // would do. The link is followed, and what it leads to is judged.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("Wood/face.png"))));
        const QString got = errorOf([&] {
            loadSkin(SkinLocation { dir.filePath(QStringLiteral("Wood")), false }, {});
        });
        // Only the end is compared, because the message starts with the path of the temporary
        // folder.
        QVERIFY2(got.endsWith(QStringLiteral("face.png: это не обычный файл")), qPrintable(got));
    }

    // A file too large names the limit, and its size when it reported one; the bytes themselves
    // are counted too, whatever size the file reports.
    void filesTooLargeSayHowLarge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addRow("packed skin, by its size") << QStringLiteral(
            "packed") << "Wood.asz: 33554433 байт, больше 33554432, допустимых для файла скина";
        QTest::addRow("a folder's file, by its size") << QStringLiteral(
            "sparse") << "face.png: 4194305 байт, больше 4194304, допустимых для файла скина";
        QTest::addRow("a folder's file of size 0, by its bytes")
            << QStringLiteral("proc") << "status: больше 16 байт, допустимых для файла скина";
    }
    void filesTooLargeSayHowLarge()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString got;
        if (kind == u"packed") {
            QFile packed(dir.filePath(QStringLiteral("Wood.asz")));
            // One byte past the limit for archives, 33554432. resize() makes the size without
            // writing data, and the file is refused for its size before its content matters.
            QVERIFY(packed.open(QIODevice::WriteOnly) && packed.resize(SkinFiles::kPackedLimit + 1));
            packed.close();
            got = errorOf([&] { SkinFiles::openPacked(packed.fileName()); });
        } else {
            QFile sparse(dir.filePath(QStringLiteral("face.png")));
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(SkinFiles::kEntryLimit + 1));
            sparse.close();
            // Files under /proc report a size of 0 yet deliver text when read, so only counting
            // the bytes can catch this one.
            QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), dir.filePath(QStringLiteral("status"))));
            // Opening the folder raises nothing even with an oversized file in it, as the limits
            // apply when a file is read. This call stands outside errorOf(), so an error here
            // would not be taken for the expected one.
            const auto files = SkinFiles::openFolder(dir.path());
            // The first read uses the default limit for a file, the second passes 16 bytes as its
            // own, which the status text easily exceeds.
            got = kind == u"sparse" ? errorOf([&] { files->read(QStringLiteral("face.png")); })
                                    : errorOf([&] { files->read(QStringLiteral("status"), 16); });
        }
        QVERIFY2(got.endsWith(message), qPrintable(got));
    }

    // Writes the same files once as an archive and once as a folder and loads both. The colours
    // must agree in every required section; the exact values are then checked on the packed one
    // only.
    void packedAndUnpackedReadAlike()
    {
        QTemporaryDir dir;
        QVERIFY(fx::writeFile(dir.filePath(QStringLiteral("T.asz")), fx::zip(fx::goodFiles())));
        QVERIFY(fx::writeFolder(dir.filePath(QStringLiteral("T")), fx::goodFiles()));
        const Skin packed
            = loadSkin(SkinLocation { dir.filePath(QStringLiteral("T.asz")), true }, QStringLiteral("T"));
        const Skin folder
            = loadSkin(SkinLocation { dir.filePath(QStringLiteral("T")), false }, QStringLiteral("T"));
        for (const QString &name : Skin::requiredSections()) {
            QCOMPARE(packed.section(name).normal.color, folder.section(name).normal.color);
            QCOMPARE(packed.section(name).normal.textColor, folder.section(name).normal.textColor);
        }
        const SkinSection &button = packed.section(QStringLiteral("BUTTON"));
        // Compared with the fixture's own "#304050", so that two equally wrong results cannot pass
        // as alike.
        QCOMPARE(button.normal.color, QColor(0x30, 0x40, 0x50));
        QCOMPARE(button.normal.image.size(), QSize(8, 8));
        QCOMPARE(button.slices, QMargins(2, 2, 2, 2));
        QCOMPARE(packed.section(QStringLiteral("FRAME")).captionHeight, 20);
        QCOMPARE(packed.section(QStringLiteral("FRAME")).borderWidth, 3);
        // States the skin leaves out follow the normal look.
        QCOMPARE(button.pressed.textColor, button.normal.textColor);
        // The fixture gives the hover state a colour of its own, which must not be overwritten by
        // the normal look.
        QVERIFY(button.hover.color != button.normal.color);
    }

    void theWoodSkinIsComplete()
    {
        // HANDBOOK_WOOD_SKIN is a macro that must expand to a string literal, the path of the
        // packed skin.
        const Skin wood
            = loadSkin(SkinLocation { QStringLiteral(HANDBOOK_WOOD_SKIN), true }, QStringLiteral("Wood"));
        const SkinSection &edit = wood.section(QStringLiteral("EDIT"));
        // Black text on the edit surfaces must read well.
        QVERIFY(edit.normal.color.lightness() > 220);
        QCOMPARE(edit.normal.textColor, QColor(Qt::black));
        QVERIFY(edit.focusColor != edit.normal.borderColor);
        const SkinSection &button = wood.section(QStringLiteral("BUTTON"));
        for (const SkinStateLook *look : { &button.normal, &button.hover, &button.pressed, &button.disabled })
            QVERIFY(!look->image.isNull());
        // An image that is present could still be the normal one taken over for a state left out.
        // The comparison shows that the pressed state has its own.
        QVERIFY(button.pressed.image != button.normal.image);
        QVERIFY(!wood.section(QStringLiteral("PANEL")).texture.isNull());
        QVERIFY(!wood.section(QStringLiteral("FRAME")).texture.isNull());
    }

    // The expected value is the last part of the path findSkin() returns; empty stands for no skin
    // found.
    void lookupOrderInOneFolder_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::addColumn<bool>("unpacked");
        QTest::addColumn<QString>("found");
        QTest::addRow("packed only") << true << false << "Wood.asz";
        QTest::addRow("unpacked only") << false << true << "Wood";
        // With both forms in the folder the archive wins, so an unpacked copy beside it has no
        // effect.
        QTest::addRow("packed before unpacked") << true << true << "Wood.asz";
        QTest::addRow("neither") << false << false << "";
    }
    void lookupOrderInOneFolder()
    {
        QFETCH(bool, packed);
        QFETCH(bool, unpacked);
        QFETCH(QString, found);
        QTemporaryDir dir;
        if (packed)
            QVERIFY(fx::writeFile(dir.filePath(QStringLiteral("Wood.asz")), fx::zip(fx::goodFiles())));
        if (unpacked)
            QVERIFY(fx::writeFolder(dir.filePath(QStringLiteral("Wood")), fx::goodFiles()));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Other"))); // a folder without Options.dat is no skin
        // Checked in each row: the mere existence of a folder with the right name is not enough.
        QVERIFY(!findSkin(dir.path(), QStringLiteral("Other")));
        const std::optional<SkinLocation> location = findSkin(dir.path(), QStringLiteral("Wood"));
        // Without a location the comparison uses a null QString, which equals the empty text of
        // the "neither" row.
        QCOMPARE(location ? QFileInfo(location->path).fileName() : QString(), found);
    }
};

// Runs with QCoreApplication only, so nothing these tests reach may need QGuiApplication, as
// QPixmap does.
QTEST_GUILESS_MAIN(TestSkinFormat)
#include "tst_skin_format.moc"
