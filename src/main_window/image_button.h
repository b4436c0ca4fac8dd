#pragma once

#include <QPushButton>

namespace handbook {

// A toolbar button with an image and a tooltip. Its tag is a free integer the window's
// handlers keep state in (the pane toggles count their clicks there).
class ImageButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageButton)
public:
    explicit ImageButton(QWidget *parent = nullptr)
        : QPushButton(parent)
    { }

    int Tag = 0;
};

} // namespace handbook
