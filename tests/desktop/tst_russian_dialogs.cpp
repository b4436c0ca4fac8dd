// Qt's own dialogs speak Russian whatever the machine's locale (CTest runs this under C and
// German locales) and carry the program's display name; the error box keeps the message as given.

#include "core/errors.h"
#include "support/test_main.h"
#include "widgets/error_box.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

QStringList buttonTexts(const QWidget *dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isVisible())
            texts << button->text().remove(u'&');
    return texts;
}

} // namespace

class TestRussianDialogs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void machineLocaleIsNotRussian()
    {
        // Otherwise the rows below would prove nothing.
        QVERIFY2(
            qEnvironmentVariable("LC_ALL").isEmpty() || !qEnvironmentVariable("LC_ALL").startsWith(u"ru"),
            qPrintable(qEnvironmentVariable("LC_ALL")));
        QCOMPARE(QLocale().language(), QLocale::Russian);
    }

    void errorBoxCaptionAndButton()
    {
        QString caption, text;
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            caption = box->windowTitle();
            text = box->text();
            buttons = buttonTexts(box);
            box->accept();
        });
        handbook::showErrorBox(QStringLiteral("Cannot open file \"x\". No such file or directory"));
        QCOMPARE(caption, QStringLiteral("Электронный справочник \"Самбрен\""));
        QCOMPARE(QGuiApplication::applicationDisplayName(), caption);
        QCOMPARE(text, QStringLiteral("Cannot open file \"x\". No such file or directory"));
        // Qt's Russian catalogue spells the box's only button "OK" in Latin letters; its neighbours
        // show that the catalogue is the one in use.
        QCOMPARE(buttons, QStringList { QCoreApplication::translate("QPlatformTheme", "OK") });
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Закрыть"));
    }

    void printDialogTexts()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        QString title;
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            title = dialog.windowTitle();
            buttons = buttonTexts(&dialog);
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(title, QStringLiteral("Печать"));
        QVERIFY2(buttons.contains(QStringLiteral("Печать")), qPrintable(buttons.join(u", ")));
        QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(u", ")));
    }

    // The viewer's print preview is Qt's own.
    void printPreviewTexts()
    {
        QPrinter printer;
        QPrintPreviewDialog dialog(&printer);
        QString title;
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
            title = dialog.windowTitle();
            for (const QAction *action : dialog.findChildren<QAction *>())
                if (!action->text().isEmpty())
                    texts << action->text();
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(title, QStringLiteral("Просмотр печати"));
        // Every button of its toolbar: pages, zoom, orientation, layouts, print, page setup.
        QVERIFY(texts.size() >= 15);
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!text.contains(latin), qPrintable(text));
        QVERIFY(texts.contains(QStringLiteral("Печать")));
    }
};

HANDBOOK_TEST_MAIN(TestRussianDialogs)
#include "tst_russian_dialogs.moc"
