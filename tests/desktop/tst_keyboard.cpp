// The main window without a mouse: Tab visits every control in the window's tab order, and the
// control that has the focus is marked all around, plainly, as it is not without the focus.

#include "app/application.h"
#include "app/focus_mark.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "support/contrast.h"
#include "support/test_main.h"
#include "viewer/page_viewer.h"

#include <QApplication>
#include <QDir>

namespace {

const handbook::FocusMark &mark()
{
    // The application's own, found as its child.
    return *QCoreApplication::instance()->findChild<handbook::FocusMark *>(
        QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestKeyboard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The working directory is set before the form is created and put back only after it is
    // deleted, so the form spends its whole life in the sample folder. The window has to be active
    // as well as exposed, since keyboard focus belongs to the active window.
    void init()
    {
        m_saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        m_form = new TForm1;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_form->ui().sBitBtn1->click(); // both panes shown: every control can take the focus
        m_form->ui().sBitBtn2->click();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
    }
    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
        QDir::setCurrent(m_saved);
    }

    void tabVisitsEveryControlInOrder()
    {
        const Ui::TForm1 &ui = m_form->ui();
        // The toolbar in its buttons' tab order, the contents pane, the search pane, the page.
        const QList<QWidget *> expected { ui.sBitBtn1, ui.sBitBtn4, ui.sBitBtn5, ui.sBitBtn2, ui.sBitBtn6,
            ui.sBitBtn8, ui.sBitBtn3, ui.sTreeView1, ui.sEdit1, ui.sBitBtn7, ui.sListBox1, ui.WebBrowser1 };
        // Focus is placed on the first control directly, so the loop starts at 1 and each Tab is
        // checked against the next entry.
        ui.sBitBtn1->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), ui.sBitBtn1);
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget *focus = QApplication::focusWidget();
            // A control may hand the focus to a widget inside it, as the page viewer can, so a
            // descendant counts as the control itself.
            QVERIFY2(focus == expected.at(i) || expected.at(i)->isAncestorOf(focus),
                qPrintable(QStringLiteral("Tab %1 went to %2 instead of %3")
                               .arg(i)
                               .arg(focus ? focus->objectName() + u' '
                                           + QString::fromLatin1(focus->metaObject()->className())
                                          : QStringLiteral("nothing"),
                                   expected.at(i)->objectName())));
        }
        QVERIFY(!ui.sListBox2->hasFocus());
    }

    // The help window is a second top-level window and has to become active itself before Tab does
    // anything in it.
    void helpWindowTabGoesFromTreeToPage()
    {
        TForm3 help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        help.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&help));
        help.ui().sTreeView1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(help.ui().sTreeView1->hasFocus());
        QTest::keyClick(help.ui().sTreeView1, Qt::Key_Tab);
        QVERIFY(help.ui().WebBrowser1->isAncestorOf(QApplication::focusWidget()));
    }

    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : { "sBitBtn1", "sBitBtn4", "sBitBtn5", "sBitBtn2", "sBitBtn6", "sBitBtn8",
                 "sBitBtn3", "sTreeView1", "sEdit1", "sBitBtn7", "sListBox1", "WebBrowser1" })
            QTest::addRow("%s", name) << QString::fromLatin1(name);
    }
    // Takes a picture of the control without the focus, brings the focus there by Tab alone, takes
    // a second picture and compares the edges. Finally a mouse click must leave no control marked.
    void focusIsVisible()
    {
        QFETCH(QString, control);
        auto *widget = m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        const auto focused = [widget] {
            QWidget *focus = QApplication::focusWidget();
            return focus && (focus == widget || widget->isAncestorOf(focus));
        };
        // Moved there with the keyboard, as a user would: the window then shows where the focus is.
        const Ui::TForm1 &ui = m_form->ui();
        ui.sBitBtn1->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(ui.sBitBtn1->hasFocus());
        QImage without;
        // The first button already has the focus, so it has to lose it before the first picture:
        // Tab goes on to sBitBtn4 and Backtab returns.
        if (widget == ui.sBitBtn1) {
            QTest::keyClick(ui.sBitBtn1, Qt::Key_Tab);
            QTRY_VERIFY(ui.sBitBtn4->hasFocus());
            without = widget->grab().toImage();
            QTest::keyClick(ui.sBitBtn4, Qt::Key_Backtab);
        } else {
            without = widget->grab().toImage();
            // The last control, WebBrowser1, is 11 Tabs away from the first button. The limit of
            // 20 ends the loop when a control is never reached, and the check below then fails.
            for (int i = 0; i < 20 && !focused(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTRY_VERIFY(focused());
        // The mark belongs to the named control even when the focus sits in a widget inside it.
        QCOMPARE(mark().markedControl(), widget);
        // grab() draws only the control and its children, so a mark painted outside the control's
        // own area would not count.
        const QString edge = contrast::unmarkedEdge(without, widget->grab().toImage());
        QVERIFY2(edge.isEmpty(), qPrintable(QStringLiteral("no plain focus mark at the %1 edge").arg(edge)));

        // A click moves the focus without a mark.
        QTest::mouseClick(ui.sEdit1, Qt::LeftButton);
        QTRY_VERIFY(ui.sEdit1->hasFocus());
        QVERIFY(!mark().markedControl());
    }

private:
    // Owned by the test: created in init() and deleted in cleanup().
    TForm1 *m_form = nullptr;
    QString m_saved;
};

HANDBOOK_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
