// The Wood skin on the program's windows, under a real X server. The test's own folder is its
// program folder: the test puts the built "Wood.asz" there, or takes it away, before it creates
// the windows; the working directory is elsewhere throughout.

#include "app/startup.h"
#include "core/errors.h"
#include "core/paths.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "skin/skin_style.h"
#include "skin/window_frame.h"
#include "splash/tlogo.h"
#include "support/contrast.h"
#include "support/skin_fixture.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"
#include "window_set/window_set.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>

using handbook::FrameButton;
using handbook::WindowFrame;

namespace {

// Opens the program's real windows twice in one process, first with no skin file and then with the
// built one, and takes the same samples each time: a colour for each probe and the height of a
// result row. The two rounds run in initTestCase(), which keeps the samples in members and leaves
// the skinned windows open. Later tests compare the stored samples, or look at and operate those
// windows through the globals Form1, Form3 and Logo. The last test throws the set away and builds
// new ones over damaged skin files.
QString skinInProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Wood.asz");
}

// Null bytes mean "no skin": the old file goes and the call succeeds. An empty array that is not
// null would be written as an empty file instead. The result of the removal is ignored because
// there may be nothing to remove.
bool putSkin(const QByteArray &bytes)
{
    QFile::remove(skinInProgramFolder());
    return bytes.isNull() || skinfixture::writeFile(skinInProgramFolder(), bytes);
}

// A skin that cannot be opened comes back as a null array, which putSkin() takes as "no skin", so
// the failure shows only in the later checks for an active skin.
QByteArray woodSkin()
{
    QFile file(QStringLiteral(HANDBOOK_WOOD_SKIN));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Averages each channel by itself and drops the fraction, so reds of 10 and 11 give 10. The area
// is clipped to the image first; if nothing is left, the colour is invalid, and near() sees that
// as black.
QColor meanOf(const QImage &image, const QRect &area)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// The edges of a glyph are blended with what lies behind it, so the darkest pixel comes closest to
// the true text colour. This holds only for text darker than its background. An area outside the
// image gives white.
QColor darkestOf(const QImage &image, const QRect &area)
{
    QColor darkest(Qt::white);
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    }
    return darkest;
}

// The tolerance is inclusive and applies to each channel separately: with 24, a red of 211 matches
// 187 to 235. Zero asks for equal red, green and blue; alpha is not compared.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// How a control is sampled: one pixel of a flat surface, the mean of a textured one, or the
// darkest pixel of a caption (its text colour).
enum class Sample { Pixel, Mean, Text };

struct Probe
{
    QString row;
    QString section; // its section in the skin; the text colour of it for Text probes
    // A function and not a pointer, because the windows are released and created again between the
    // rounds; a stored pointer would outlive its widget.
    std::function<QWidget *()> widget;
    // In the widget's own coordinates, as grab() starts at its top left corner. A Pixel probe
    // reads only the top left point of it.
    QRect area;
    Sample sample;
    QColor unskinned; // what the window definitions store; invalid: the platform's button colour
    // Counts for the skinned colour, and for the unskinned one only where a stored colour is
    // given; the platform's button colour has its own margin in coloursBySection().
    int tolerance;
};

// The order matters: coloursBySection() finds its probe by index, and the damaged skin test takes
// index 4 as the search field. The row names are keys of the stored samples, so they must differ
// from each other.
QList<Probe> probes()
{
    // Captures only the pointer to the member and reads Form1 when the probe is sampled, so the
    // same list works for whichever window set exists at that moment.
    const auto f1
        = [](auto member) { return [member] { return static_cast<QWidget *>(Form1->ui().*member); }; };
    using U = Ui::TForm1;
    const QColor stored(0xD3, 0xB6, 0x81);
    const QColor caption(0x37, 0x21, 0x07);
    // Flat fields must match exactly in both rounds. Captions get 8 per channel, since even their
    // darkest pixel may be slightly blended, and textured surfaces get more, since a small area
    // need not have the mean of the whole texture.
    return {
        { QStringLiteral("PANEL: toolbar"), QStringLiteral("PANEL"), f1(&U::sPanel1), QRect(480, 4, 200, 32),
            Sample::Mean, {}, 24 },
        { QStringLiteral("PANEL: search pane"), QStringLiteral("PANEL"), f1(&U::sPanel3),
            QRect(2, 130, 5, 250), Sample::Mean, {}, 24 },
        { QStringLiteral("PANEL: right strip"), QStringLiteral("PANEL"), f1(&U::sPanel2),
            QRect(1, 20, 4, 300), Sample::Mean, {}, 24 },
        { QStringLiteral("BUTTON: toolbar button"), QStringLiteral("BUTTON"), f1(&U::sBitBtn1),
            QRect(3, 8, 2, 12), Sample::Mean, {}, 40 },
        { QStringLiteral("EDIT: search field"), QStringLiteral("EDIT"), f1(&U::sEdit1), QRect(180, 10, 1, 1),
            Sample::Pixel, stored, 0 },
        { QStringLiteral("EDIT: result list"), QStringLiteral("EDIT"), f1(&U::sListBox1),
            QRect(100, 240, 1, 1), Sample::Pixel, stored, 0 },
        { QStringLiteral("EDIT: contents tree"), QStringLiteral("EDIT"), f1(&U::sTreeView1),
            QRect(3, 100, 1, 1), Sample::Pixel, stored, 0 },
        { QStringLiteral("EDIT: help tree"), QStringLiteral("EDIT"),
            [] { return static_cast<QWidget *>(Form3->ui().sTreeView1); }, QRect(3, 200, 1, 1), Sample::Pixel,
            stored, 0 },
        { QStringLiteral("SPLITTER"), QStringLiteral("SPLITTER"), f1(&U::sSplitter1), QRect(0, 0, 6, 120),
            Sample::Mean, {}, 24 },
        { QStringLiteral("PANEL text: search caption"), QStringLiteral("PANEL"), f1(&U::sLabel1),
            QRect(0, 0, 173, 24), Sample::Text, caption, 8 },
        { QStringLiteral("PANEL text: result caption"), QStringLiteral("PANEL"), f1(&U::sLabel2),
            QRect(0, 0, 160, 24), Sample::Text, caption, 8 },
    };
}

QColor sampleOf(const Probe &probe)
{
    // Renders the widget off screen, so a window lying over it does not spoil the sample.
    const QImage image = probe.widget()->grab().toImage();
    switch (probe.sample) {
    case Sample::Pixel:
        return image.pixelColor(probe.area.topLeft());
    case Sample::Mean:
        return meanOf(image, probe.area);
    case Sample::Text:
        return darkestOf(image, probe.area);
    }
    return {};
}

// What a probe should see under the skin: the section's colour, its texture's or image's mean,
// or its text colour.
QColor skinnedColour(const Probe &probe, const handbook::Skin &skin)
{
    const handbook::SkinSection &s = skin.section(probe.section);
    if (probe.sample == Sample::Text)
        return s.normal.textColor;
    // An image comes before a texture, and a texture before the flat colour. The probe's area is
    // looked up at the same place in the image, limited to its left 6 columns without the top and
    // bottom 6 rows: for the toolbar button's area (3, 8, 2, 12) that leaves columns 3 and 4, rows
    // 8 to 19, if the image is at least 26 pixels high.
    if (!s.normal.image.isNull())
        return meanOf(s.normal.image,
            probe.area.translated(0, 0).intersected(QRect(0, 6, 6, s.normal.image.height() - 12)));
    // The mean of the whole texture serves wherever the probe's area falls on it. A Pixel probe
    // skips this and expects the section's flat colour.
    if (!s.texture.isNull() && probe.sample == Sample::Mean)
        return meanOf(s.texture, s.texture.rect());
    return s.normal.color;
}

// Measures a temporary row and then clears the whole list, so it must not be called while the list
// holds results that are still needed.
int resultRowHeight()
{
    QListWidget *list = Form1->ui().sListBox1;
    list->addItem(QStringLiteral("Введение"));
    const int height = list->visualItemRect(list->item(0)).height();
    list->clear();
    return height;
}

bool waitExposed(QWidget *window)
{
    return QTest::qWaitForWindowExposed(window);
}

// Closes the splash screen as soon as it shows, as a key would: the main window's first showing
// then goes on without waiting for the splash screen's 12-second timer.
class SplashCloser final : public QObject
{
public:
    SplashCloser() { Logo->installEventFilter(this); }
    ~SplashCloser() override { Logo->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(SplashCloser)

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Queued, so the splash screen finishes handling its own show event before it is closed;
        // the event loop that runs while Form1->show() waits delivers the call.
        if (watched == Logo && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(Logo, &QWidget::close, Qt::QueuedConnection);
        // The event is only watched; the splash screen still receives it.
        return false;
    }
};

// Needs a window set that has just been created. A QVERIFY that fails in here leaves only this
// function: the test is marked as failed, but the caller goes on with its next line.
void showEverything()
{
    {
        // The block ends the closer's life as soon as the main window is up, so the filter acts on
        // this one showing only.
        const SplashCloser closer;
        Form1->show(); // returns once the splash screen has closed
    }
    QVERIFY(waitExposed(Form1));
    Form1->ui().sBitBtn1->click();
    Form1->ui().sBitBtn2->click();
    Form3->ShowOnTop(Form1);
    QVERIFY(waitExposed(Form3));
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and they share one set of windows.
// buttonsShowTheirStates() hides the help window, frameButtonsDoWhatTheySay() shows it again and
// finally closes the main window, and the damaged skin test replaces the whole set. A new test
// that needs the skinned windows open belongs before those.
class TestSkinnedWindows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_elsewhere.isValid());
        QVERIFY(QDir::setCurrent(m_elsewhere.path()));
        // Collects the messages of both rounds; the sink holds this object's address until
        // cleanupTestCase() takes it out.
        handbook::setErrorSink([this](const QString &message) { m_errors.append(message); });

        // Without the skin: the stored colours, the platform's frame.
        QVERIFY(putSkin({}));
        handbook::createWindowSet();
        showEverything();
        QVERIFY(!Form1->sSkinManager1().isActive());
        QVERIFY(!WindowFrame::of(Form1));
        QVERIFY(!WindowFrame::of(Form3));
        // Read while no skin is active, so this is the platform's own colour, the yardstick for
        // the probes without a stored one.
        m_platformButton = QApplication::palette().color(QPalette::Button);
        for (const Probe &probe : probes())
            m_unskinned.insert(probe.row, sampleOf(probe));
        m_rowHeights.append(resultRowHeight());
        // The first set must be gone before the second is created, since the probes reach the
        // windows through the same globals. The skin file changes in between, so each set meets
        // one state of the folder.
        handbook::releaseWindowSet();

        // With it, from the program folder although the working directory is elsewhere.
        QVERIFY(putSkin(woodSkin()));
        handbook::createWindowSet();
        showEverything();
        for (const Probe &probe : probes())
            m_skinned.insert(probe.row, sampleOf(probe));
        m_rowHeights.append(resultRowHeight());
        // Covers both rounds: a missing skin must be as silent as a good one.
        QVERIFY(m_errors.isEmpty());
    }
    void cleanupTestCase()
    {
        // The windows go while the error sink is still in place, so a message on their way out has
        // somewhere to go. Then the program folder is left without a skin.
        handbook::releaseWindowSet();
        putSkin({});
        handbook::setErrorSink({});
    }

    void skinFromTheProgramFolder()
    {
        const handbook::SkinManager &manager = Form1->sSkinManager1();
        QVERIFY(manager.isDefault());
        QVERIFY(manager.isActive());
        QCOMPARE(manager.skinName(), QStringLiteral("Wood"));
        // Compares canonical paths, so that a symbolic link or another spelling of the same folder
        // makes no difference.
        QCOMPARE(QFileInfo(manager.skin()->source).canonicalFilePath(),
            QFileInfo(skinInProgramFolder()).canonicalFilePath());
        // Shows that the skin cannot have been found through the working directory, which
        // initTestCase() moved to a temporary folder.
        QVERIFY(handbook::workingRoot() != QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));

        // The help window's own manager has no skin and is inactive, yet
        // wholeWindowsKeepTheirClientAreas() finds a frame on that window: it is dressed without
        // its own manager's help.
        const handbook::SkinManager &own = Form3->sSkinManager1();
        QVERIFY(!own.isDefault());
        QVERIFY(own.skinName().isEmpty());
        QVERIFY(!own.isActive());
    }

    void coloursBySection_data()
    {
        // Only the index travels in the table; the test builds the list again and picks the probe
        // at that place.
        QTest::addColumn<int>("index");
        const QList<Probe> all = probes();
        for (int i = 0; i < all.size(); ++i)
            QTest::addRow("%s", qPrintable(all.at(i).row)) << i;
    }
    // Looks at no window itself but judges the samples stored by initTestCase(), so what earlier
    // tests did to the windows cannot change its result.
    void coloursBySection()
    {
        QFETCH(int, index);
        const Probe probe = probes().at(index);
        const QColor without = m_unskinned.value(probe.row);
        const QColor with = m_skinned.value(probe.row);
        // Without a stored colour the sample is held against the platform's button colour with a
        // margin of 30, whatever the probe's own tolerance; the toolbar thus gets 30 here and 24
        // under the skin.
        const QColor expectedWithout = probe.unskinned.isValid() ? probe.unskinned : m_platformButton;
        QVERIFY2(near(without, expectedWithout, probe.unskinned.isValid() ? probe.tolerance : 30),
            qPrintable(QStringLiteral("without the skin %1, expected %2")
                           .arg(without.name(), expectedWithout.name())));
        // The expected colour comes from the skin that is loaded now, so the skinned set must
        // still be standing; skin() is dereferenced without a test for null.
        const QColor expectedWith = skinnedColour(probe, *Form1->sSkinManager1().skin());
        QVERIFY2(near(with, expectedWith, probe.tolerance),
            qPrintable(
                QStringLiteral("with the skin %1, expected %2").arg(with.name(), expectedWith.name())));
    }

    void wholeWindowsKeepTheirClientAreas_data()
    {
        // The client sizes are fixed numbers, so the test also notices a change that would be the
        // same with and without the skin.
        QTest::addColumn<bool>("help");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addRow("main window") << false << QSize(710, 437)
                                     << QList<int> { int(FrameButton::Kind::Minimize),
                                            int(FrameButton::Kind::Maximize), int(FrameButton::Kind::Close) };
        QTest::addRow("help window") << true << QSize(717, 360)
                                     << QList<int> { int(FrameButton::Kind::Close) };
    }
    void wholeWindowsKeepTheirClientAreas()
    {
        QFETCH(bool, help);
        QFETCH(QSize, client);
        QFETCH(QList<int>, buttons);
        QWidget *window = help ? static_cast<QWidget *>(Form3) : Form1;
        const WindowFrame *frame = WindowFrame::of(window);
        QVERIFY(frame);
        QVERIFY2(window->windowFlags() & Qt::FramelessWindowHint,
            qPrintable(QString::number(int(window->windowFlags()), 16)));
        QCOMPARE(window->contentsRect().size(), client);
        // The frame is drawn inside the frameless window, so the window must grow by the margins
        // to keep its client area. With margins of 4 on the left, right and bottom and 26 on top,
        // 710 x 437 would become 718 x 467.
        QCOMPARE(window->size(), client.grownBy(frame->frameMargins()));
        // Goes through all three kinds, so a button too many fails just as a missing one does.
        for (FrameButton::Kind kind :
            { FrameButton::Kind::Minimize, FrameButton::Kind::Maximize, FrameButton::Kind::Close })
            QCOMPARE(frame->button(kind) != nullptr, buttons.contains(int(kind)));
        // The caption bar shows the window's caption.
        QVERIFY(frame->captionRect().height() >= 16);
        QVERIFY(!window->windowTitle().isEmpty());
    }

    void theSplashScreenIsNeverSkinned()
    {
        QVERIFY(!WindowFrame::of(Logo));
        // A property that was never set reads as an invalid QVariant, so this asks whether the
        // splash screen was ever given a section.
        QVERIFY(!Logo->property(handbook::SkinStyle::kSectionProperty).isValid());
    }

    // Compares with the number 16 and not only one round with the other, so a change that hits
    // both rounds alike is noticed too.
    void resultRowsKeepTheirHeight() { QCOMPARE(m_rowHeights, QList<int>({ 16, 16 })); }

    // The toolkit's dialogs and menus wear none of the skin: the window system's frame, the
    // plain palette, the base style's drawing, and text on a plain surface that reads well.
    void dialogsAndMenusWearNoSkin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("error box") << QStringLiteral("error box");
        QTest::addRow("print dialog") << QStringLiteral("print dialog");
        QTest::addRow("context menu") << QStringLiteral("menu");
    }
    void dialogsAndMenusWearNoSkin()
    {
        QFETCH(QString, kind);
        // Declared before the window, so it is destroyed after it: the print dialog keeps a
        // pointer to this printer.
        QPrinter printer;
        // Each window gets the skinned main window as its parent, the case in which the skin could
        // reach it. Being owned here, it is destroyed at the end of the row, long before that
        // parent.
        std::unique_ptr<QWidget> window;
        if (kind == u"print dialog") {
            window = std::make_unique<QPrintDialog>(&printer, Form1);
        } else if (kind == u"menu") {
            auto menu = std::make_unique<QMenu>(Form1);
            menu->addAction(QStringLiteral("Печать"));
            menu->addAction(QStringLiteral("Копировать"));
            window = std::move(menu);
        } else {
            window = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("handbook"),
                QStringLiteral("Cannot open file \"x\". Нет такого файла или каталога"), QMessageBox::Ok,
                Form1);
        }
        window->show();
        QVERIFY(waitExposed(window.get()));
        QVERIFY(!WindowFrame::of(window.get()));
        QVERIFY(!(window->windowFlags() & Qt::FramelessWindowHint));
        const QPalette plain = QApplication::palette();
        for (QPalette::ColorRole role :
            { QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::Base })
            QCOMPARE(window->palette().color(role), plain.color(role));
        QVERIFY(window->palette().window().texture().isNull());
        // The skin's style serves these windows too, so the style object proves nothing; what
        // counts is that it assigns no section to the window or to any widget inside it.
        const auto *style = qobject_cast<const handbook::SkinStyle *>(window->style());
        QVERIFY(style);
        QVERIFY(!style->sectionOf(window.get()));
        for (const QWidget *child : window->findChildren<QWidget *>())
            QVERIFY2(!style->sectionOf(child), child->metaObject()->className());

        // Under the text: one plain background colour, and the text stands out from it.
        QWidget *text = window.get();
        // A menu paints its entries itself, so the whole menu is taken. A dialog also holds
        // buttons and fields, so its first visible label with text is taken instead.
        if (kind != u"menu") {
            const QList<QLabel *> labels = window->findChildren<QLabel *>();
            const auto it = std::find_if(labels.cbegin(), labels.cend(),
                [](const QLabel *label) { return label->isVisible() && !label->text().isEmpty(); });
            QVERIFY(it != labels.cend());
            text = *it;
        }
        const QImage shot = text->grab().toImage();
        // Counts the pixels of each colour: the commonest is taken as the background, the darkest
        // as the text.
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                ++counts[shot.pixel(x, y)];
        }
        // Dereferencing a QHash iterator gives the value, so the largest count is found, and key()
        // then gives its colour.
        const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
        // A strict majority: of 2000 pixels at least 1001 must have the one background colour,
        // which a texture under the text would not reach.
        QVERIFY2(counts.value(background) * 2 > shot.width() * shot.height(),
            qPrintable(QStringLiteral("the commonest colour covers only %1 of %2 pixels")
                           .arg(counts.value(background))
                           .arg(shot.width() * shot.height())));
        double darkest = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            darkest = std::min(darkest, contrast::luminance(QColor(it.key())));
        QVERIFY2(contrast::ratio(contrast::luminance(QColor(background)), darkest) >= 7,
            qPrintable(QString::number(contrast::ratio(contrast::luminance(QColor(background)), darkest))));
    }

    // The keyboard focus is marked plainly on the skin's surfaces too: the toolbar's wood, the
    // light fields and lists.
    void focusIsPlainOnTheSkin_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : { "sBitBtn4", "sTreeView1", "sEdit1", "sListBox1" })
            QTest::addRow("%s", name) << QString::fromLatin1(name);
    }
    // The widget is grabbed before and after it gets the focus, and the two pictures are compared
    // edge by edge. It is reached with real Tab keys, because a click's focus draws no ring on a
    // button, as buttonsShowTheirStates() checks.
    void focusIsPlainOnTheSkin()
    {
        QFETCH(QString, control);
        auto *widget = Form1->findChild<QWidget *>(control);
        QVERIFY(widget);
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        // A fixed starting point for the Tab keys, and one that is none of the four controls
        // tested, so the first picture shows the control without focus.
        QWidget *start = Form1->ui().sBitBtn1;
        start->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(start->hasFocus());
        const QImage without = widget->grab().toImage();
        // Each key goes to whichever widget has the focus at that moment. The limit of 20 makes an
        // unreachable control fail in the next check instead of looping for ever.
        for (int i = 0; i < 20 && !widget->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(widget->hasFocus());
        const QString edge = contrast::unmarkedEdge(without, widget->grab().toImage());
        // Done ahead of the check below, which leaves the function at once when it fails.
        Form1->setAttribute(Qt::WA_KeyboardFocusChange, false); // later tests see no keyboard use
        QVERIFY2(edge.isEmpty(), qPrintable(QStringLiteral("no plain focus mark at the %1 edge").arg(edge)));
    }

    // Raised, lit under the mouse, sunk while pressed, ringed with the keyboard focus: four looks.
    void buttonsShowTheirStates()
    {
        Form3->hide(); // it stands over the main window's middle
        QPushButton *button = Form1->ui().sBitBtn7;
        const auto look = [button] { return button->grab().toImage(); };
        // Parks the pointer over another panel first, so the normal look is taken without the
        // hover light wherever the pointer was before.
        QCursor::setPos(Form1->ui().sPanel3->mapToGlobal(QPoint(2, 2)));
        QTRY_VERIFY(!button->underMouse());
        const QImage normal = look();
        QCursor::setPos(button->mapToGlobal(button->rect().center())); // the X pointer itself
        QTRY_VERIFY(button->underMouse());
        const QImage hover = look();
        // Sets the pressed state without a mouse press, so no click follows and the button's
        // action does not run. The pointer is still over the button in this picture.
        button->setDown(true);
        const QImage pressed = look();
        button->setDown(false);
        QCursor::setPos(Form1->ui().sPanel3->mapToGlobal(QPoint(2, 2)));
        QTRY_VERIFY(!button->underMouse());
        // The keyboard's focus, as the style sees it after a Tab (the window system decides when a
        // window of a busy test machine really has the focus, so this one is painted directly).
        const auto painted = [button](QStyle::State extra) {
            QStyleOptionButton option;
            option.initFrom(button);
            // Takes the focus and mouse states out before adding the wanted ones, so two painted
            // pictures differ only in what the caller passed.
            option.state = (option.state & ~(QStyle::State_HasFocus | QStyle::State_MouseOver)) | extra;
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels; without the fill, places the style leaves
            // unpainted could differ between two pictures by chance.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
            return image;
        };
        const QImage focused = painted(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange);
        // Held against a picture painted the same way. The grabbed ones also contain the panel
        // behind the button, so a difference from them would not prove the ring.
        QVERIFY(focused != painted({}));
        QCOMPARE(painted(QStyle::State_HasFocus), painted({})); // a click's focus draws no ring
        const QList<QImage> all { normal, hover, pressed, focused };
        // Compares each pair once, six pairs for the four looks.
        for (int i = 0; i < all.size(); ++i) {
            for (int j = i + 1; j < all.size(); ++j)
                QVERIFY2(all.at(i) != all.at(j),
                    qPrintable(QStringLiteral("looks %1 and %2 are the same").arg(i).arg(j)));
        }
        // Pressed is darker than raised: the face sinks.
        QVERIFY(
            meanOf(pressed, QRect(2, 2, 6, 28)).lightness() < meanOf(normal, QRect(2, 2, 6, 28)).lightness());
    }

    void captionDragMovesTheWindow()
    {
        WindowFrame *frame = WindowFrame::of(Form1);
        const QPoint start = Form1->pos();
        const QPoint grip = frame->captionRect().center() - QPoint(100, 0);
        // Positions are relative to the frame. A press, a move by (40, 25) and a release must
        // carry the window equally far: from (100, 100) to (140, 125).
        QTest::mousePress(frame, Qt::LeftButton, {}, grip);
        QTest::mouseMove(frame, grip + QPoint(40, 25));
        QTest::mouseRelease(frame, Qt::LeftButton, {}, grip + QPoint(40, 25));
        // Retried, since the window's new position may be known only after more events have been
        // handled.
        QTRY_COMPARE(Form1->pos(), start + QPoint(40, 25));
        // A click without a drag moves nothing.
        QTest::mouseClick(frame, Qt::LeftButton, {}, grip);
        QCOMPARE(Form1->pos(), start + QPoint(40, 25));
    }

    void frameButtonsDoWhatTheySay()
    {
        WindowFrame *frame = WindowFrame::of(Form1);
        FrameButton *maximize = frame->button(FrameButton::Kind::Maximize);
        // The same button maximises and restores. Each step waits for the window's state, because
        // the window manager answers later and a click sent too early would meet the old state.
        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(Form1->isMaximized());
        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(!Form1->isMaximized());

        // A double-click on the caption maximises and restores too.
        const QPoint grip = frame->captionRect().center() - QPoint(100, 0);
        QTest::mouseDClick(frame, Qt::LeftButton, {}, grip);
        QTRY_VERIFY(Form1->isMaximized());
        QTest::mouseDClick(frame, Qt::LeftButton, {}, grip);
        QTRY_VERIFY(!Form1->isMaximized());

        QTest::mouseClick(frame->button(FrameButton::Kind::Minimize), Qt::LeftButton);
        QTRY_VERIFY(Form1->isMinimized());
        // Brings the main window back, since the rest of the test needs it on the screen.
        Form1->showNormal();
        QTRY_VERIFY(!Form1->isMinimized());

        // The help window's only button hides it; the main window's close ends the program.
        Form3->ShowOnTop(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        QTest::mouseClick(WindowFrame::of(Form3)->button(FrameButton::Kind::Close), Qt::LeftButton);
        QTRY_VERIFY(!Form3->isVisible());
        // Set up before the click, so the signal cannot be missed. The main window is closed last
        // because nothing after it in this test could use it.
        QSignalSpy closed(Form1, &TForm1::closed);
        QTest::mouseClick(frame->button(FrameButton::Kind::Close), Qt::LeftButton);
        QTRY_COMPARE(closed.size(), 1);
    }

    void damagedSkinLeavesTheProgramUnskinned_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray wood = woodSkin();
        // A ZIP archive keeps its directory at the end, so the first third has lost it and cannot
        // be read as an archive.
        QTest::addRow("truncated") << wood.left(wood.size() / 3) << "Wood.asz: это не читаемый архив ZIP";
        // A complete archive with one fault: a colour cut from six digits to five. The message
        // must name the file, the line, the key, the section and the bad value.
        QTest::addRow("bad colour") << skinfixture::zip(
            { { QStringLiteral("Options.dat"), skinfixture::options().replace("#102030", "#10203") },
                { QStringLiteral("face.png"), skinfixture::png() } })
                                    << "Wood.asz: Options.dat, строка 5: «Color» в [PANEL] равно «#10203»";
    }
    void damagedSkinLeavesTheProgramUnskinned()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Releases what the test before, or the row before, left standing. The messages are
        // cleared after that, so the count below holds only what creating the new set reports.
        handbook::releaseWindowSet();
        m_errors.clear();
        QVERIFY(putSkin(bytes));
        handbook::createWindowSet();
        QCOMPARE(m_errors.size(), 1);
        // "Wood.asz" has 8 characters, so chopping them leaves the folder with its closing slash:
        // "/a/b/Wood.asz" gives "/a/b/". The message must begin with that folder in native form.
        QVERIFY2(m_errors.first().startsWith(QDir::toNativeSeparators(skinInProgramFolder().chopped(8)))
                && m_errors.first().contains(message),
            qPrintable(m_errors.first()));
        // The manager keeps the skin's name even though loading failed; only isActive() tells that
        // nothing is worn.
        QVERIFY(!Form1->sSkinManager1().isActive());
        QCOMPARE(Form1->sSkinManager1().skinName(), QStringLiteral("Wood"));
        showEverything();
        QVERIFY(!WindowFrame::of(Form1));
        QVERIFY(!WindowFrame::of(Form3));
        QCOMPARE(sampleOf(probes().at(4)), QColor(0xD3, 0xB6, 0x81)); // the search field's stored colour
        // The creation handler went on: the start page was asked for.
        QVERIFY(ViewerParts::requestedPath(*Form1->ui().WebBrowser1).endsWith(QStringLiteral("INDEX.HTML")));
    }

private:
    // A member, because the folder is deleted with the object and the process works in it during
    // all the tests.
    QTemporaryDir m_elsewhere;
    QStringList m_errors;
    QColor m_platformButton;
    // Both tables are keyed by Probe::row and filled once, in initTestCase().
    QHash<QString, QColor> m_unskinned;
    QHash<QString, QColor> m_skinned;
    QList<int> m_rowHeights; // without, with the skin
};

HANDBOOK_TEST_MAIN(TestSkinnedWindows)
#include "tst_skinned_windows.moc"
