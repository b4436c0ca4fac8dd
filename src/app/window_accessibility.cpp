#include "app/window_accessibility.h"

#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/tlogo.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace handbook {

namespace {

// The windows a screen reader may announce: those on screen. Hidden windows (the closed splash
// screen, the help window until it is asked for) and the engine's offscreen render windows,
// which are never shown, are left out; menus and tooltips were never listed.
QList<QAccessibleInterface *> shownWindows()
{
    QList<QAccessibleInterface *> list;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (!window->isVisible() || window->type() == Qt::Popup || window->type() == Qt::ToolTip
            || window->type() == Qt::Desktop)
            continue;
        if (QAccessibleInterface *root = window->accessibleRoot(); root && root->object())
            list.append(root);
    }
    return list;
}

class ApplicationAccessible final : public QAccessibleApplication
{
public:
    int childCount() const override { return int(shownWindows().size()); }
    QAccessibleInterface *child(int index) const override { return shownWindows().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(shownWindows().indexOf(const_cast<QAccessibleInterface *>(child)));
    }
};

// One of the program's own windows: a frame or a dialog, named by its caption, or by the
// program's name where the window has none (the splash screen), as the window system titles it.
class WindowAccessible final : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *window)
        : QAccessibleWidget(
            window, qobject_cast<QDialog *>(window) ? QAccessible::Dialog : QAccessible::Window)
    { }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = QGuiApplication::applicationDisplayName();
        return text;
    }
};

QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    // Told by the class name alone: the factory is asked about every object, the engine's Quick
    // items too, which are not to be called into.
    if (object == QCoreApplication::instance())
        return className == QLatin1String(object->metaObject()->className()) ? new ApplicationAccessible
                                                                             : nullptr;
    // The program's own windows only; the toolkit's dialogs keep their own interfaces.
    for (const QMetaObject *window :
        { &TForm1::staticMetaObject, &TForm3::staticMetaObject, &TLogo::staticMetaObject }) {
        if (className == QLatin1String(window->className()))
            return new WindowAccessible(static_cast<QWidget *>(object));
    }
    return nullptr;
}

} // namespace

void installWindowAccessibility()
{
    QAccessible::installFactory(&windowFactory);
}

} // namespace handbook
