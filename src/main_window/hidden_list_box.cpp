/*
 * Gives a HiddenListBox an accessibility interface that reports one invisible list with no rows.
 * Constructing the first list installs a factory with QAccessible; Qt calls that factory later,
 * when an interface for some object is wanted, and it answers for this class alone.
 */
#include "main_window/hidden_list_box.h"

#include <QAccessibleWidget>

namespace handbook {

namespace {

// The list as a whole, without the table interface and rows of Qt's own list interface.
class HiddenListAccessible final : public QAccessibleWidget
{
public:
    explicit HiddenListAccessible(QWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
};

QAccessibleInterface *hiddenListFactory(const QString &className, QObject *object)
{
    // Qt asks with an object's own class name first and then with those of its base classes; the
    // null below passes every other name on to the remaining factories.
    if (className == QLatin1StringView(HiddenListBox::staticMetaObject.className()) && object->isWidgetType())
        return new HiddenListAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

HiddenListBox::HiddenListBox(QWidget *parent)
    : QListWidget(parent)
{
    // The factory list belongs to the whole process, so the static's initializer adds the factory
    // at the first construction and later lists skip it.
    static const bool installed = [] {
        QAccessible::installFactory(&hiddenListFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace handbook
