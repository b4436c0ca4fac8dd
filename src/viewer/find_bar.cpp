#include "viewer/find_bar.h"

#include "viewer/flow_layout.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

namespace handbook {

namespace {
// A longer selection is hardly what the reader wants to look for.
constexpr qsizetype kLongestPrefill = 100;
// The field is no narrower than this beside the other controls; only a viewer narrower than it
// squeezes it further (and then the field drops its hint, which its tooltip still gives).
constexpr int kFieldPackingWidth = 80;

// The field's hint in a solid colour a third of the way from its text to its background: the
// toolkit's half-transparent text falls below 4.5:1 on a white field. Whatever gives the field
// its colours (a style sheet, a skin) gives it a whole palette, so this follows each change.
void showHintPlainly(QLineEdit *field)
{
    QPalette palette = field->palette();
    const auto mix = [](int text, int base) { return (2 * text + base) / 3; };
    bool changed = false;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        const QColor text = palette.color(group, QPalette::Text);
        const QColor base = palette.color(group, QPalette::Base);
        const QColor hint(
            mix(text.red(), base.red()), mix(text.green(), base.green()), mix(text.blue(), base.blue()));
        if (palette.color(group, QPalette::PlaceholderText) != hint) {
            palette.setColor(group, QPalette::PlaceholderText, hint);
            changed = true;
        }
    }
    if (changed)
        field->setPalette(palette);
}
} // namespace

FindBar::FindBar(QWebEngineView *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    m_ui.setupUi(this);
    m_placeholder = m_ui.findField->placeholderText();
    showHintPlainly(m_ui.findField);
    auto *layout = new FlowLayout(this);
    layout->setContentsMargins(2, 3, 2, 3);
    layout->setSpacing(4);
    layout->addWidget(m_ui.findClose);
    layout->addWidget(m_ui.findField, kFieldPackingWidth);
    layout->addWidget(m_ui.findCount);
    layout->addWidget(m_ui.findPrevious);
    layout->addWidget(m_ui.findNext);
    layout->addWidget(m_ui.findMatchCase);
    hide();
    m_ui.findField->installEventFilter(this);
    connect(m_ui.findField, &QLineEdit::textEdited, this, [this] {
        Q_EMIT used();
        find({});
    });
    connect(m_ui.findMatchCase, &QToolButton::toggled, this, [this] {
        Q_EMIT used();
        find({});
    });
    connect(m_ui.findNext, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_ui.findPrevious, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_ui.findClose, &QToolButton::clicked, this, &FindBar::dismiss);
    connect(m_view->page(), &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    // A new page ends the engine's search; the open bar searches the new page afresh.
    connect(m_view, &QWebEngineView::loadStarted, m_ui.findCount, &QLabel::clear);
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        if (isOpen())
            find({});
    });
}

FindBar::~FindBar() = default;

void FindBar::open()
{
    Q_EMIT used();
    const bool wasOpen = isOpen();
    const QString selection = m_view->page()->selectedText().simplified();
    const bool refill
        = !selection.isEmpty() && selection.size() <= kLongestPrefill && selection != m_ui.findField->text();
    if (refill)
        m_ui.findField->setText(selection);
    show();
    m_ui.findField->setFocus(Qt::ShortcutFocusReason);
    m_ui.findField->selectAll();
    // Ctrl+F in an open bar only moves into it; the match shown stays.
    if (refill || !wasOpen)
        find({});
}

void FindBar::findNext()
{
    if (!isOpen()) {
        open();
        return;
    }
    Q_EMIT used();
    find({});
}

void FindBar::findPrevious()
{
    if (!isOpen()) {
        open();
        return;
    }
    Q_EMIT used();
    find(QWebEnginePage::FindBackward);
}

void FindBar::dismiss()
{
    if (!isOpen())
        return;
    const bool hadFocus = isAncestorOf(focusWidget());
    hide();
    m_ui.findCount->clear();
    m_view->page()->findText(QString());
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.findField && event->type() == QEvent::PaletteChange)
        showHintPlainly(m_ui.findField);
    if (watched == m_ui.findField && event->type() == QEvent::Resize) {
        const bool fits = m_ui.findField->width() >= kFieldPackingWidth;
        m_ui.findField->setPlaceholderText(fits ? m_placeholder : QString());
    }
    if (watched != m_ui.findField || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        if (modifiers == Qt::NoModifier)
            findNext();
        else if (modifiers == Qt::ShiftModifier)
            findPrevious();
        else
            return false;
        return true;
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_F:
        if (modifiers != Qt::ControlModifier)
            return false;
        m_ui.findField->selectAll();
        return true;
    default:
        return false;
    }
}

void FindBar::find(QWebEnginePage::FindFlags flags)
{
    const QString text = m_ui.findField->text();
    if (text.isEmpty()) {
        m_ui.findCount->clear();
        m_view->page()->findText(QString());
        return;
    }
    if (m_ui.findMatchCase->isChecked())
        flags |= QWebEnginePage::FindCaseSensitively;
    m_view->page()->findText(text, flags);
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    // An answer to a search the reader has since closed or emptied shows nothing.
    if (!isOpen() || m_ui.findField->text().isEmpty())
        return;
    m_ui.findCount->setText(
        QStringLiteral("%1 из %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
}

} // namespace handbook
