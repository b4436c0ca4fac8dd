// The window definitions name Windows fonts. This system has metric-compatible free fonts in
// their place (Liberation), and both fontconfig and the program's own substitution pick them.

#include "app/fonts.h"
#include "support/test_main.h"

#include <QFontInfo>
#include <QProcess>

class TestFonts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programPicksMetricCompatibleFonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("expected");
        QTest::addRow("MS Sans Serif")
            << QStringLiteral("MS Sans Serif") << false << QStringLiteral("Liberation Sans");
        QTest::addRow("Times New Roman")
            << QStringLiteral("Times New Roman") << false << QStringLiteral("Liberation Serif");
        QTest::addRow("Times New Roman bold")
            << QStringLiteral("Times New Roman") << true << QStringLiteral("Liberation Serif");
    }
    void programPicksMetricCompatibleFonts()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(QString, expected);
        QFont font(family);
        font.setPixelSize(24);
        font.setBold(bold);
        const QFontInfo info(font);
        QCOMPARE(info.family(), expected);
        QCOMPARE(info.bold(), bold);
        // Cyrillic is drawn from the same font, not from a fallback.
        QVERIFY(QFontMetrics(font).inFont(u'Ж'));
    }

    void fontconfigSubstitutes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // fontconfig's own metric aliases: what other programs (and the web pages' CSS) get.
        QTest::addRow("Times New Roman")
            << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif");
        QTest::addRow("Arial") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
        QTest::addRow("Times New Roman, Cyrillic")
            << QStringLiteral("Times New Roman:lang=ru") << QStringLiteral("Liberation Serif");
    }
    void fontconfigSubstitutes()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QProcess match;
        match.start(QStringLiteral("fc-match"), { QStringLiteral("--format=%{family[0]}"), pattern });
        QVERIFY2(match.waitForFinished(20000), "fc-match did not answer");
        QCOMPARE(match.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(match.readAllStandardOutput()), expected);
    }
};

HANDBOOK_TEST_MAIN(TestFonts)
#include "tst_fonts.moc"
