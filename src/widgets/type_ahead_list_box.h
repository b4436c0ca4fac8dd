#pragma once

#include <QListWidget>

#include <functional>
#include <optional>

namespace handbook {

// The result list: a single-selection list in which typing selects a row, as in a Windows list
// box. Characters typed less than kTypingPauseMs apart accumulate, and the first row whose text
// begins with them, ignoring case, is selected; a longer pause starts afresh. Backspace removes
// the last typed character; one that leaves nothing typed selects the first row. Arrow and
// paging keys move the selection as usual. Every change of selection, however made, emits
// currentRowChanged and itemSelectionChanged. A row whose title the list's edge cuts off shows
// the whole title as its tooltip.
class TypeAheadListBox final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TypeAheadListBox)
    // Every row this many pixels high, as the window definition gives it; 0 leaves it to the font.
    // A property of the list rather than a style sheet rule, so it holds under any style or skin.
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight)

public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    static constexpr qint64 kTypingPauseMs = 500;

    explicit TypeAheadListBox(QWidget *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int pixels);

    // Replaces the clock that typing pauses are measured with (tests step it by hand).
    void setClock(Clock clock);

    // Types the characters of `search` one after another, so that Qt's own keyboard search,
    // which differs in its pause and its backspace, never runs.
    void keyboardSearch(const QString &search) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void typeCharacter(QChar ch);

    Clock m_clock;
    int m_rowHeight = 0;
    QString m_typed;
    std::optional<qint64> m_lastTypedAt;
};

} // namespace handbook
