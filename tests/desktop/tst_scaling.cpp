// The main window on a scaled screen (CTest runs this with QT_SCALE_FACTOR 1.5 and 2): the
// layout keeps its proportions, no caption is cut off, the toolbar images are drawn from their
// twice-as-large versions instead of being blown up, and a page needs no sideways scrolling that
// it does not need at scale 1. For that the test runs itself once more at scale 1, for that row
// alone (kReference names the file it writes the figures of scale 1 into).

#include "main_window/tform1.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

namespace {

// The variable's mere presence also marks the inner run: initTestCase() then accepts a factor
// below 1.5, and the scrolling test writes its figures out instead of starting another process.
constexpr const char *kReference = "HANDBOOK_SCALE_ONE_FIGURES";

// Mean difference per channel (0..255) between `image` and `reference` smoothly scaled to its size.
double meanDifference(const QImage &image, const QImage &reference)
{
    // Both images are brought to the same size and to plain, not premultiplied, ARGB, so that the
    // channels can be subtracted pixel by pixel.
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // Four channels a pixel: a single pixel that is off by 8 in red alone gives 8 / 4 = 2. `image`
    // must not be empty, or this divides 0 by 0; the caller has compared its size with the
    // design's by then.
    return sum / (4.0 * a.width() * a.height());
}

} // namespace

// One window, built in initTestCase(), serves all tests of the class, so a test must leave its
// size and both side panes as it found them.
class TestScaling final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // An unset variable converts to 0, which the next check turns down unless this is the
        // inner run at scale 1.
        m_factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        QVERIFY2(m_factor >= 1.5 || qEnvironmentVariableIsSet(kReference),
            "run with QT_SCALE_FACTOR set (1.5, 2)");
        m_saved = QDir::currentPath();
        // The working folder changes before the window is built, so that what the window looks up
        // relative to it comes from the sample.
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        m_form = new TForm1;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        // Both side panes have to be open before anything is measured: the design rectangles and
        // the viewer's width of 273 hold for that state.
        m_form->ui().sBitBtn1->click();
        m_form->ui().sBitBtn2->click();
        // QT_SCALE_FACTOR multiplies the screen's own ratio. On a screen that already has a ratio
        // of 2, a factor of 1.5 would give 3, and the sizes expected below would not hold.
        QCOMPARE(m_form->devicePixelRatioF(), m_factor);
    }
    void cleanupTestCase()
    {
        delete m_form;
        QDir::setCurrent(m_saved);
    }

    void layoutKeepsItsProportions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        // Design rectangles, in the window's (unscaled) units.
        QTest::addRow("window") << QStringLiteral("TForm1") << QRect(0, 0, 710, 437);
        // Apart from the window's own row, a rectangle is relative to the widget that holds the
        // control. The panes adjoin: the viewer ends at 215 + 273 = 488, where the search pane
        // begins.
        QTest::addRow("toolbar") << QStringLiteral("sPanel1") << QRect(0, 0, 710, 41);
        QTest::addRow("contents pane") << QStringLiteral("sScrollBox1") << QRect(0, 41, 209, 391);
        QTest::addRow("viewer") << QStringLiteral("WebBrowser1") << QRect(215, 41, 273, 391);
        QTest::addRow("search pane") << QStringLiteral("sPanel3") << QRect(488, 41, 216, 391);
        QTest::addRow("search field") << QStringLiteral("sEdit1") << QRect(8, 32, 193, 21);
        QTest::addRow("search button") << QStringLiteral("sBitBtn7") << QRect(72, 64, 81, 33);
        QTest::addRow("result list") << QStringLiteral("sListBox1") << QRect(8, 128, 201, 257);
        QTest::addRow("contents button") << QStringLiteral("sBitBtn1") << QRect(24, 8, 33, 29);
        QTest::addRow("forward button") << QStringLiteral("sBitBtn5") << QRect(432, 8, 33, 29);
    }
    void layoutKeepsItsProportions()
    {
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        // findChild() looks among descendants and does not return the form itself, so the window's
        // row is told apart by its object name.
        QWidget *widget = control == m_form->objectName() ? m_form : m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        // A window's geometry() carries its place on the desktop, which the window manager may
        // choose; just its size is compared.
        const QRect actual = widget->isWindow() ? QRect(QPoint(0, 0), widget->size()) : widget->geometry();
        QCOMPARE(actual, rect);
        // On screen: the same rectangle, every edge times the factor.
        const QImage shot = widget->grab().toImage();
        // grab() yields device pixels, and toSize() rounds: a button of 33 x 29 at 1.5 is 49.5 x
        // 43.5, so 50 x 44 pixels.
        QCOMPARE(shot.size(), (QSizeF(rect.size()) * m_factor).toSize());
    }

    void captionsAreNotCutOff_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addRow("search caption") << QStringLiteral("sLabel1");
        QTest::addRow("result caption") << QStringLiteral("sLabel2");
        QTest::addRow("search button") << QStringLiteral("sBitBtn7");
    }
    void captionsAreNotCutOff()
    {
        QFETCH(QString, control);
        const auto *widget = m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        // A label needs the width of its text and the height of a full line of its font, whatever
        // letters the caption has.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QRect text = label->fontMetrics().boundingRect(label->text());
            QVERIFY2(text.width() <= label->width() && label->fontMetrics().height() <= label->height(),
                qPrintable(QStringLiteral("%1 needs %2 x %3")
                               .arg(label->text())
                               .arg(text.width())
                               .arg(text.height())));
        } else {
            const auto *button = qobject_cast<const QPushButton *>(widget);
            QVERIFY(button);
            // Icon and caption stand side by side, so their widths add up, with 4 more between
            // them. All of it is in points, like the button's width, so the factor does not enter
            // here.
            const int needed
                = button->iconSize().width() + 4 + button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(needed <= button->width(), qPrintable(QString::number(needed)));
        }
    }

    void toolbarImagesStaySharp_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("image");
        QTest::addRow("contents") << QStringLiteral("sBitBtn1") << QStringLiteral("contents");
        QTest::addRow("search") << QStringLiteral("sBitBtn2") << QStringLiteral("search");
        QTest::addRow("reference") << QStringLiteral("sBitBtn8") << QStringLiteral("reference");
        QTest::addRow("help") << QStringLiteral("sBitBtn3") << QStringLiteral("help");
        QTest::addRow("back") << QStringLiteral("sBitBtn4") << QStringLiteral("back");
        QTest::addRow("print") << QStringLiteral("sBitBtn6") << QStringLiteral("print");
        QTest::addRow("forward") << QStringLiteral("sBitBtn5") << QStringLiteral("forward");
        QTest::addRow("find") << QStringLiteral("sBitBtn7") << QStringLiteral("find");
    }
    void toolbarImagesStaySharp()
    {
        QFETCH(QString, control);
        QFETCH(QString, image);
        const auto *button = m_form->findChild<QPushButton *>(control);
        QVERIFY(button);
        // The images are read straight from the resources, past the button's icon, as the standard
        // to measure it by. size() counts their pixels.
        const QImage twice(QStringLiteral(":/icons/%1@2x.png").arg(image));
        QVERIFY(!twice.isNull());
        const QSize design = QImage(QStringLiteral(":/icons/%1.png").arg(image)).size();
        QCOMPARE(twice.size(), design * 2);
        // What the button draws at this screen's ratio comes from the large image, scaled down,
        // not from the small one blown up.
        const QImage drawn = button->icon().pixmap(design, m_factor).toImage();
        QCOMPARE(drawn.size(), (QSizeF(design) * m_factor).toSize());
        const QImage small(QStringLiteral(":/icons/%1.png").arg(image));
        // meanDifference() brings each source to the drawn size: at 1.5 the large image shrinks to
        // three quarters and the small one grows by half. The source the button really used comes
        // out closer.
        const double fromLarge = meanDifference(drawn, twice);
        const double fromSmall = meanDifference(drawn, small);
        // Being close to the large image is not enough, it must also be clearly closer than the
        // small one: 3 against 10 passes, 3 against 5 fails, since 3 is not below 2.5.
        QVERIFY2(fromLarge < 4.0 && fromLarge < fromSmall / 2,
            qPrintable(QStringLiteral("mean difference %1 from the @2x image, %2 from the 1x image")
                           .arg(fromLarge)
                           .arg(fromSmall)));
    }

    // With both panes shown the viewer is at its narrowest (273 points): every page of the sample
    // that fits that width at scale 1 fits it here too.
    void noSidewaysScrollingBeyondScaleOne()
    {
        // Both runs measure here with the same code; they part at the check of the variable. An
        // empty map means that some page failed to load.
        const QMap<QString, int> here = overflowOfSamplePages();
        QVERIFY(!here.isEmpty());
        if (const QString out = qEnvironmentVariable(kReference); !out.isEmpty()) {
            QFile file(out);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One line a page, such as "teoria/a.mht 12". Page names must hold no space:
            // figuresAtScaleOne() drops a line that does not split into exactly two parts, and the
            // comparison of keys then fails.
            for (auto it = here.cbegin(); it != here.cend(); ++it)
                file.write(QStringLiteral("%1 %2\n").arg(it.key()).arg(it.value()).toUtf8());
            return;
        }
        const QMap<QString, int> atOne = figuresAtScaleOne();
        // A failed inner run returns an empty map and is caught here, before missing pages could
        // be read as 0 by value().
        QCOMPARE(atOne.keys(), here.keys());
        QStringList wider;
        for (auto it = here.cbegin(); it != here.cend(); ++it) {
            // Counts a page that goes from 0 to more than 0. One that reaches 12 px too far at
            // scale 1 and 30 px here is not reported.
            if (atOne.value(it.key()) == 0 && it.value() > 0)
                wider << QStringLiteral("%1 (%2 px)").arg(it.key()).arg(it.value());
        }
        QVERIFY2(wider.isEmpty(), qPrintable(QStringLiteral("sideways only here: ") + wider.join(u", ")));
    }

private:
    // How far each page of the sample reaches beyond the viewer's width, in the page's pixels
    // (0: no sideways scroll bar).
    QMap<QString, int> overflowOfSamplePages()
    {
        handbook::PageViewer *viewer = m_form->ui().WebBrowser1;
        QWebEngineView *view = ViewerParts::view(*viewer);
        QMap<QString, int> overflow;
        const QDir sample(QStringLiteral(HANDBOOK_SAMPLE_DIR));
        QStringList pages;
        for (const QString &folder : { QStringLiteral("teoria"), QStringLiteral("Spravka") }) {
            for (const QString &name :
                QDir(sample.filePath(folder))
                    .entryList({ QStringLiteral("*.mht"), QStringLiteral("*.HTML") }, QDir::Files))
                pages << folder + u'/' + name;
        }
        for (const QString &page : std::as_const(pages)) {
            // The spy is in place before Navigate(), so a load that ends early is still recorded;
            // the isEmpty() check below accepts one that ended before wait() began.
            QSignalSpy loaded(view, &QWebEngineView::loadFinished);
            if (!viewer->Navigate(sample.filePath(page)).ok()
                || !(loaded.wait(fixture::kTimeout) || !loaded.isEmpty()))
                return {};
            // With a content width of 300 in a view of 273 this gives 27. scrollWidth is never
            // less than clientWidth, so a page that fits gives 0.
            const QVariant reach = fixture::runScript(view,
                QStringLiteral("(() => { const e = document.scrollingElement; return e.scrollWidth - "
                               "e.clientWidth; })()"));
            overflow.insert(page, reach.toInt());
        }
        return overflow;
    }

    // The same figures from this test at scale 1, with the same window in points.
    static QMap<QString, int> figuresAtScaleOne()
    {
        // Declared first and so destroyed last: the folder goes after the file in it is closed,
        // and the figures must be read before returning.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("figures"));
        QProcess run;
        // The inner run inherits the rest of the environment, so that scale and output path are
        // all that differ.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kReference), out);
        run.setProcessEnvironment(env);
        // The inner run's errors appear among this test's own, while its ordinary output stays in
        // the QProcess and does not mix with this test's log.
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("noSidewaysScrollingBeyondScaleOne") });
        // The time limit covers the whole inner run, its start included. QtTest's exit code is the
        // number of failures, so anything but 0 makes the figures unusable.
        if (!run.waitForFinished(4 * fixture::kTimeout) || run.exitCode() != 0) {
            run.kill();
            run.waitForFinished();
            return {};
        }
        QFile file(out);
        QMap<QString, int> figures;
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // The text ends with a line break, so the last piece is empty, splits into one part
            // and is passed over.
            if (parts.size() == 2)
                figures.insert(QString::fromUtf8(parts.at(0)), parts.at(1).toInt());
        }
        return figures;
    }

    TForm1 *m_form = nullptr;
    QString m_saved;
    qreal m_factor = 1.0;
};

HANDBOOK_TEST_MAIN(TestScaling)
#include "tst_scaling.moc"
