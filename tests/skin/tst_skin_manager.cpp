/*
 * Checks where a skin manager looks for its skin, which of several candidates it takes, and what
 * becomes of the application's style when loading works or fails. Each test lays out a temporary
 * folder with lay(), builds managers over it and then asks them, and QApplication, what is in use.
 * Error messages arrive through the sink that init() installs before every row, so a test can
 * count exactly its own. The style and the default role are shared by the whole process, so every
 * manager is a local that ends with its test.
 */
#include "core/errors.h"
#include "skin/skin_manager.h"
#include "skin/skin_style.h"
#include "support/skin_fixture.h"

#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using namespace handbook;
namespace fx = skinfixture;

namespace {

// What one folder holds under the name "Wood". The table carries these as int, and lookupOrder()
// casts them back.
enum Place { None, Packed, Unpacked, Both, Damaged, TooManyPixels };

// None matches no branch and leaves the folder empty. By default a failed QVERIFY here returns
// from this helper only: the test counts as failed, but its caller runs on.
void lay(const QString &folder, Place place)
{
    const QByteArray packed = fx::zip(fx::goodFiles());
    if (place == Packed || place == Both)
        QVERIFY(fx::writeFile(folder + QStringLiteral("/Wood.asz"), packed));
    if (place == Unpacked || place == Both)
        QVERIFY(fx::writeFolder(folder + QStringLiteral("/Wood"), fx::goodFiles()));
    // A ZIP archive keeps its directory of entries at the end, so the first half alone cannot be
    // listed.
    if (place == Damaged)
        QVERIFY(fx::writeFile(folder + QStringLiteral("/Wood.asz"), packed.left(packed.size() / 2)));
    // 2048 x 2048 is 4194304 pixels, four times the limit of 1048576 that the expected message
    // names; at 4 bytes each that makes the 16 MB.
    if (place == TooManyPixels) // a few kilobytes that would decode to 16 MB
        QVERIFY(fx::writeFile(folder + QStringLiteral("/Wood.asz"),
            fx::zip({ { QStringLiteral("Options.dat"), fx::options() },
                { QStringLiteral("face.png"), fx::png(2048, 2048) } })));
}

} // namespace

class TestSkinManager final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_errors.clear();
        setErrorSink([this](const QString &message) { m_errors.append(message); });
    }
    // The sink captures this, so it must not stay installed once the test object is gone.
    void cleanup() { setErrorSink({}); }

    // The main window's manager: the stored folder as its definition is read, then the program
    // folder when its creation handler switches it on.
    void lookupOrder_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("program");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("message"); // what each error box says
        const QString damaged = QStringLiteral("Wood.asz: not a readable ZIP archive");
        QTest::addRow("stored folder wins")
            << int(Packed) << int(Packed) << "stored/Wood.asz" << true << 0 << QString();
        // The folder counts before the form: an unpacked skin in the first folder beats a packed
        // one in the second.
        QTest::addRow("stored unpacked wins")
            << int(Unpacked) << int(Packed) << "stored/Wood" << true << 0 << QString();
        QTest::addRow("stored one in use, program's damaged never read")
            << int(Packed) << int(Damaged) << "stored/Wood.asz" << true << 0 << QString();
        QTest::addRow("program folder")
            << int(None) << int(Packed) << "program/Wood.asz" << true << 0 << QString();
        QTest::addRow("program folder, unpacked")
            << int(None) << int(Unpacked) << "program/Wood" << true << 0 << QString();
        QTest::addRow("packed before unpacked")
            << int(None) << int(Both) << "program/Wood.asz" << true << 0 << QString();
        // An absent skin is silent, while a damaged one is reported once, as the next row expects.
        QTest::addRow("none: off, no message") << int(None) << int(None) << "" << false << 0 << QString();
        QTest::addRow("damaged in the program folder")
            << int(None) << int(Damaged) << "" << false << 1 << damaged;
        // A damaged stored skin leaves the name as it was (none): nothing more is loaded.
        QTest::addRow("damaged in the stored folder")
            << int(Damaged) << int(Packed) << "" << false << 1 << damaged;
        QTest::addRow("too many pixels in the program folder")
            << int(None) << int(TooManyPixels) << "" << false << 1
            << QStringLiteral("face.png: the image is 2048 x 2048 pixels, more than the 1048576 pixels");
    }
    void lookupOrder()
    {
        QFETCH(int, stored);
        QFETCH(int, program);
        QFETCH(QString, source);
        QFETCH(bool, active);
        QFETCH(int, errors);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString storedDir = dir.filePath(QStringLiteral("stored"));
        const QString programDir = dir.filePath(QStringLiteral("program"));
        // Both folders exist even for None, so those rows test an empty folder and not a missing
        // one.
        QDir().mkpath(storedDir);
        QDir().mkpath(programDir);
        lay(storedDir, Place(stored));
        lay(programDir, Place(program));

        SkinManager manager({ storedDir, QStringLiteral("Wood"), true });
        QVERIFY(manager.isDefault());
        manager.setSkinDirectory(programDir);
        manager.setActive(true);

        QCOMPARE(manager.isActive(), active);
        // The path is compared relative to the temporary folder, whose name differs on each run.
        // No skin gives a null string, which equals the table's "".
        QCOMPARE(
            manager.skin() ? QDir(dir.path()).relativeFilePath(manager.skin()->source) : QString(), source);
        QCOMPARE(m_errors.size(), errors);
        for (const QString &error : std::as_const(m_errors))
            QVERIFY2(error.contains(message), qPrintable(error));
        // The application is drawn with the skin exactly when one is in use.
        QCOMPARE(qobject_cast<SkinStyle *>(QApplication::style()) != nullptr, !source.isEmpty());
    }

    void theStyleGoesWithTheManager()
    {
        QTemporaryDir dir;
        lay(dir.path(), Packed);
        // Kept by name, since QApplication deletes a style that is replaced and an old pointer
        // could dangle.
        const QString before = QApplication::style()->name();
        {
            SkinManager manager({ dir.path(), QStringLiteral("Wood"), true });
            QVERIFY(qobject_cast<SkinStyle *>(QApplication::style()));
        }
        QVERIFY(!qobject_cast<SkinStyle *>(QApplication::style()));
        QCOMPARE(QApplication::style()->name(), before);
    }

    void onlyTheDefaultManagerDraws()
    {
        QTemporaryDir dir;
        lay(dir.path(), Packed);
        // Being built first is enough to take the default role, so the second manager loads its
        // skin without installing a style.
        SkinManager first({ {}, QStringLiteral("Wood"), true });
        SkinManager second({ dir.path(), QStringLiteral("Wood"), true }); // a default exists already
        QVERIFY(first.isDefault());
        QVERIFY(!second.isDefault());
        QVERIFY(second.isActive()); // it loaded its skin...
        QVERIFY(!qobject_cast<SkinStyle *>(QApplication::style())); // ...and changed nothing

        // A manager that names no skin switches itself off at once and stays quiet.
        SkinManager none({ dir.path(), {}, false });
        QVERIFY(!none.isActive());
        none.setActive(true);
        QVERIFY(!none.isActive());
        QVERIFY(m_errors.isEmpty());
    }

    void namingASkinWhileOnLoadsItAtOnce()
    {
        QTemporaryDir dir;
        lay(dir.path(), Packed);
        QVERIFY(fx::writeFile(dir.filePath(QStringLiteral("Broken.asz")), "not a zip"));
        SkinManager manager({ dir.path(), QStringLiteral("Wood"), true });
        QVERIFY(manager.isActive());
        // The manager is on, so the new name is loaded at once. The failure reports one error,
        // puts "Wood" back and switches the manager off, which is the state the "Missing" step
        // needs.
        manager.setSkinName(QStringLiteral("Broken"));
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(manager.skinName(), QStringLiteral("Wood")); // the previous name stays
        QVERIFY(!manager.isActive());
        manager.setSkinName(QStringLiteral("Missing")); // while off, only recorded
        QCOMPARE(manager.skinName(), QStringLiteral("Missing"));
        QCOMPARE(m_errors.size(), 1);
    }

private:
    QStringList m_errors;
};

QTEST_MAIN(TestSkinManager)
#include "tst_skin_manager.moc"
