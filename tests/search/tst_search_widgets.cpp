// The search field's input filter and the type-ahead result list.

#include "widgets/search_field_filter.h"
#include "widgets/type_ahead_list_box.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace handbook;
using namespace Qt::StringLiterals;

// Qt Test calls the private slots in the order declared here. A slot whose name ends in _data is
// no test itself: it fills a table, and the slot of the same name without the suffix runs once per
// row. QFETCH reads by column name, so names and types must agree between the two.
class TestSearchWidgets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedCharacters();
    void typedKeys_data();
    void typedKeys();
    void tabMovesFocus();
    void inputMethodText();

    void typeAhead_data();
    void typeAhead();
    void arrowKeysMoveSelection();
    void cutOffTitleShowsWhole_data();
    void cutOffTitleShowsWhole();
};

// Runs the predicate over the whole 16-bit range and collects what it accepts in code order, so a
// character wrongly let in shows up as well as one wrongly refused. The expected string is
// backspace, U+0008, then U+0430 to U+044F; ё is U+0451 and so falls outside that run.
void TestSearchWidgets::acceptedCharacters()
{
    QString accepted;
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (isAcceptedTypedCharacter(QChar(code)))
            accepted += QChar(code);
    }
    QCOMPARE(accepted, u"\bабвгдежзийклмнопрстуфхцчшщъыьэюя"_s);
}

// Key code, text and modifiers are separate columns because the text a key event carries need not
// match its key. A discarded key leaves "аб" and cursor position 1 as they were.
void TestSearchWidgets::typedKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("cursor");

    // The field starts as "аб" with the cursor between the letters; the clipboard holds "Ё1 x".
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::addRow("а typed") << 0x410 << u"а"_s << none << u"ааб"_s << 2;
    QTest::addRow("я typed") << 0x42F << u"я"_s << none << u"аяб"_s << 2;
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    QTest::addRow("capital А discarded") << 0x410 << u"А"_s << shift << u"аб"_s << 1;
    QTest::addRow("ё discarded") << 0x401 << u"ё"_s << none << u"аб"_s << 1;
    QTest::addRow("digit discarded") << int(Qt::Key_1) << u"1"_s << none << u"аб"_s << 1;
    QTest::addRow("Latin letter discarded") << int(Qt::Key_A) << u"a"_s << none << u"аб"_s << 1;
    QTest::addRow("space discarded") << int(Qt::Key_Space) << u" "_s << none << u"аб"_s << 1;
    QTest::addRow("punctuation discarded") << int(Qt::Key_Comma) << u","_s << none << u"аб"_s << 1;
    QTest::addRow("Enter discarded") << int(Qt::Key_Return) << u"\r"_s << none << u"аб"_s << 1;
    QTest::addRow("Backspace deletes") << int(Qt::Key_Backspace) << u"\b"_s << none << u"б"_s << 0;
    // X11 puts DEL in the text of the Delete key, yet the key types nothing.
    QTest::addRow("Delete deletes") << int(Qt::Key_Delete) << u"\x7f"_s << none << u"а"_s << 1;
    QTest::addRow("Left moves the cursor") << int(Qt::Key_Left) << QString() << none << u"аб"_s << 0;
    QTest::addRow("End moves the cursor") << int(Qt::Key_End) << QString() << none << u"аб"_s << 2;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    QTest::addRow("Ctrl+V as X11 sends it") << int(Qt::Key_V) << u"\x16"_s << ctrl << u"аб"_s << 1;
    QTest::addRow("Ctrl+V with a Latin letter") << int(Qt::Key_V) << u"v"_s << ctrl << u"аб"_s << 1;
    // Only the control character decides: the layout's letter would be accepted.
    QTest::addRow("Ctrl+V on a Russian layout") << int(Qt::Key_V) << u"м"_s << ctrl << u"аб"_s << 1;
    // Four characters go in at position 1, so the cursor ends at 1 + 4 = 5. None of them would be
    // accepted if typed, which shows that pasted text does not pass through the filter.
    QTest::addRow("Shift+Insert pastes unfiltered")
        << int(Qt::Key_Insert) << QString() << shift << u"аЁ1 xб"_s << 5;
}

void TestSearchWidgets::typedKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, result);
    QFETCH(int, cursor);

    QGuiApplication::clipboard()->setText(u"Ё1 x"_s);
    QLineEdit field;
    SearchFieldKeyFilter::install(&field);
    field.setText(u"аб"_s);
    field.setCursorPosition(1);
    QSignalSpy returnPressed(&field, &QLineEdit::returnPressed);

    QTest::sendKeyEvent(QTest::Click, &field, Qt::Key(key), text, modifiers);
    QCOMPARE(field.text(), result);
    QCOMPARE(field.cursorPosition(), cursor);
    // Enter must be stopped before QLineEdit turns it into returnPressed; unchanged text alone
    // would not show this.
    QCOMPARE(returnPressed.count(), 0);
}

// A tab character is not among the accepted ones, yet the key must still move the focus. With no
// explicit tab order, focus follows the order in which the widgets were created: field, then
// button.
void TestSearchWidgets::tabMovesFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *button = new QPushButton(u"Поиск"_s, &window);
    layout->addWidget(field);
    layout->addWidget(button);
    SearchFieldKeyFilter::install(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Tab, u"\t"_s, Qt::NoModifier);
    QVERIFY(button->hasFocus());
    QCOMPARE(field->text(), QString());
}

// An input method delivers a commit string instead of key events, so its text enters the field by
// another way. Characters are dropped singly, not the whole commit: "аёbя1" loses ё, b and 1 and
// leaves "ая".
void TestSearchWidgets::inputMethodText()
{
    QLineEdit field;
    SearchFieldKeyFilter::install(&field);
    QInputMethodEvent event;
    event.setCommitString(u"аёbя1"_s);
    QApplication::sendEvent(&field, &event);
    QCOMPARE(field.text(), u"ая"_s);
}

// The changes column counts moves of the current row, starting from no row at all. Typing "нас"
// searches for "н" and "на", both row 2, then for "нас", row 3: two changes for three keys.
void TestSearchWidgets::typeAhead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("gaps"); // milliseconds before each character
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("changes");

    // Rows: 0 "Тормоза", 1 "Рулевое управление", 2 "Назначение", 3 "насосы", 4 "Насосы гидросистемы".
    QTest::addRow("first row starting with it, ignoring case") << u"на"_s << QList<int> { 0, 100 } << 2 << 1;
    QTest::addRow("a longer prefix moves on") << u"нас"_s << QList<int> { 0, 100, 100 } << 3 << 2;
    // Eight characters, 50 ms apart. "н" selects row 2, "нас" row 3, and with the space "насосы "
    // fits row 4 alone. The final "г" moves nothing, so there are three changes.
    QTest::addRow("space is typed") << u"насосы г"_s << QList<int>(8, 50) << 4 << 3;
    QTest::addRow("499 ms apart still accumulates") << u"нр"_s << QList<int> { 0, 499 } << 2 << 1;
    QTest::addRow("500 ms apart starts afresh") << u"нр"_s << QList<int> { 0, 500 } << 1 << 2;
    QTest::addRow("no match keeps the selection") << u"нх"_s << QList<int> { 0, 100 } << 2 << 1;
    QTest::addRow("backspace shortens what is typed")
        << u"нас\b"_s << QList<int> { 0, 100, 100, 100 } << 2 << 3;
    QTest::addRow("backspace to nothing selects the first row")
        << u"н\b"_s << QList<int> { 0, 100 } << 0 << 2;
    // The 900 ms pause has already cleared "нас", so backspace has nothing to shorten, and the
    // empty text selects row 0 instead of the row for "на".
    QTest::addRow("backspace after a pause selects the first row")
        << u"нас\b"_s << QList<int> { 0, 100, 100, 900 } << 0 << 3;
}

void TestSearchWidgets::typeAhead()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, gaps);
    QFETCH(int, row);
    QFETCH(int, changes);

    TypeAheadListBox list;
    list.addItems(
        { u"Тормоза"_s, u"Рулевое управление"_s, u"Назначение"_s, u"насосы"_s, u"Насосы гидросистемы"_s });
    qint64 now = 1000;
    // The list reads the time from now through the reference, so the pauses in the rows are exact
    // and need no real waiting.
    list.setClock([&now] { return now; });
    QSignalSpy rowChanged(&list, &QListWidget::currentRowChanged);
    QSignalSpy selectionChanged(&list, &QListWidget::itemSelectionChanged);

    for (qsizetype i = 0; i < typed.size(); ++i) {
        now += gaps.at(i);
        const QChar ch = typed.at(i);
        // Qt's key code for a Cyrillic letter is the code point of its capital, hence the upper
        // case; the text keeps the character as typed.
        const Qt::Key key = ch == u'\b' ? Qt::Key_Backspace
            : ch == u' '                ? Qt::Key_Space
                                        : Qt::Key(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, &list, key, QString(ch), Qt::NoModifier);
    }
    QCOMPARE(list.currentRow(), row);
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *> { list.item(row) });
    QCOMPARE(rowChanged.count(), changes);
    QCOMPARE(selectionChanged.count(), changes);
}

// Navigation keys must keep working beside the type-ahead. From row 0, Down, Down, End, Up and
// Home lead to rows 1, 2, 3, 2 and 0, with one selection change for each.
void TestSearchWidgets::arrowKeysMoveSelection()
{
    TypeAheadListBox list;
    list.addItems({ u"один"_s, u"два"_s, u"три"_s, u"четыре"_s });
    list.setCurrentRow(0);
    QSignalSpy rowChanged(&list, &QListWidget::currentRowChanged);
    QSignalSpy selectionChanged(&list, &QListWidget::itemSelectionChanged);

    for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_Home })
        QTest::keyClick(&list, key);

    QList<int> rows;
    for (const QList<QVariant> &arguments : std::as_const(rowChanged))
        rows.append(arguments.at(0).toInt());
    QCOMPARE(rows, (QList<int> { 1, 2, 3, 2, 0 }));
    QCOMPARE(selectionChanged.count(), 5);
    QCOMPARE(list.selectedItems(), QList<QListWidgetItem *> { list.item(0) });
}

void TestSearchWidgets::cutOffTitleShowsWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("scrolled"); // pixels the list is scrolled to the right
    QTest::addColumn<bool>("tooltip");

    const QString longTitle = u"5.2.3 Насосы гидросистемы погрузчика: устройство, работа и обслуживание"_s;
    QTest::addRow("fits") << u"Насосы"_s << 0 << false;
    QTest::addRow("cut off at the right edge") << longTitle << 0 << true;
    // The scroll bar limits the value to its maximum, so the list ends up scrolled fully right,
    // with the title's end in view and its beginning cut off.
    QTest::addRow("cut off at the left edge, scrolled") << longTitle << 10000 << true;
}

void TestSearchWidgets::cutOffTitleShowsWhole()
{
    QFETCH(QString, title);
    QFETCH(int, scrolled);
    QFETCH(bool, tooltip);

    // The result list's design size.
    TypeAheadListBox list;
    list.resize(201, 257);
    list.addItems({ title, u"Тормоза"_s });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.horizontalScrollBar()->setValue(scrolled);
    QToolTip::hideText();

    // x is fixed at 20 to stay inside the viewport; once the list is scrolled, the centre of the
    // long row's rectangle could lie outside it.
    const QPoint at(20, list.visualItemRect(list.item(0)).center().y());
    QHelpEvent event(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
    QCOMPARE(QToolTip::isVisible(), tooltip);
    if (tooltip)
        QCOMPARE(QToolTip::text(), title);
    QToolTip::hideText();
}

// Creates a QApplication, which widgets need. The moc file is included because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestSearchWidgets)
#include "tst_search_widgets.moc"
