/*
 * Selects rows by typed prefix, with its own buffer and pause timing in place of Qt's. Printable
 * keys and Qt's keyboardSearch entry point both end in typeCharacter, which drops a stale buffer,
 * edits it and picks the first matching row; other keys fall through to QListWidget. A delegate
 * applies the fixed row height, and the same size hint tells the tooltip code whether a row is cut
 * off.
 */
#include "widgets/type_ahead_list_box.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <chrono>

namespace handbook {

namespace {

constexpr QChar kBackspace(0x08);

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace {

// Draws rows as usual, only at the list's fixed height.
class FixedRowDelegate final : public QStyledItemDelegate
{
public:
    explicit FixedRowDelegate(const int &height, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    { }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return m_height > 0 ? QSize(natural.width(), m_height) : natural;
    }

private:
    // A reference to the list's own member, so a later setRowHeight takes effect without a new
    // delegate; the int must stay alive as long as sizes are asked for.
    const int &m_height;
};

} // namespace

TypeAheadListBox::TypeAheadListBox(QWidget *parent)
    : QListWidget(parent)
    , m_clock(steadyMilliseconds)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new FixedRowDelegate(m_rowHeight, this));
}

void TypeAheadListBox::setRowHeight(int pixels)
{
    // A negative height becomes 0, which means the natural height.
    m_rowHeight = std::max(0, pixels);
    // Heights come from sizeHint, so the rows must be laid out again before a new one shows.
    doItemsLayout();
}

void TypeAheadListBox::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void TypeAheadListBox::keyboardSearch(const QString &search)
{
    for (const QChar ch : search)
        typeCharacter(ch);
}

void TypeAheadListBox::keyPressEvent(QKeyEvent *event)
{
    // Shift is left out of the mask, so capitals still type.
    const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!modified) {
        if (event->key() == Qt::Key_Backspace) {
            typeCharacter(kBackspace);
            event->accept();
            return;
        }
        // Space is typed too; Qt's list would also select the current row with it.
        const QString text = event->text();
        // The text of Enter or Escape is a control character, not printable, so those keys go on
        // to the base class.
        if (!text.isEmpty() && text.front().isPrint()) {
            keyboardSearch(text);
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

bool TypeAheadListBox::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect rect = visualRect(index);
    // What the row needs to show its whole title, as the delegate draws it.
    const int needed = sizeHintForIndex(index).width();
    // A negative left edge means the list is scrolled sideways and the start of the title is
    // hidden.
    if (index.isValid() && (rect.left() < 0 || rect.left() + needed > viewport()->width()))
        QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), rect);
    else
        QToolTip::hideText();
    return true;
}

void TypeAheadListBox::typeCharacter(QChar ch)
{
    const qint64 now = m_clock();
    // A gap of exactly 500 ms already starts afresh: keys at 0 and 499 accumulate, keys at 0 and
    // 500 do not.
    if (!m_lastTypedAt || now - *m_lastTypedAt >= kTypingPauseMs)
        m_typed.clear();
    m_lastTypedAt = now;

    if (ch == kBackspace)
        m_typed.chop(1);
    else
        m_typed += ch;

    if (m_typed.isEmpty()) {
        if (count() > 0)
            setCurrentRow(0);
        return;
    }
    // Without a match the current row stays, but the character remains in the buffer, so further
    // letters cannot match until a backspace or a pause.
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(m_typed, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

} // namespace handbook
