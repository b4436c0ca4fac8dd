#include "main_window/button_images.h"

#include <QAbstractButton>
#include <QIcon>

namespace handbook {

void preferLargeButtonImages(QWidget *window)
{
    const qreal ratio = window->devicePixelRatioF();
    if (ratio <= 1.0 || ratio >= 2.0)
        return;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QIcon icon = button->icon();
        const QPixmap large = icon.pixmap(button->iconSize(), 2.0);
        if (icon.isNull() || large.devicePixelRatio() < 2.0)
            continue;
        // The one version left is the large one: every smaller size is drawn from it.
        QIcon sharp;
        sharp.addPixmap(large);
        button->setIcon(sharp);
    }
}

} // namespace handbook
