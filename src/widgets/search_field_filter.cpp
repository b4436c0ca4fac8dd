/*
 * Decides which typed characters reach a line edit. An event filter works out the characters a key
 * press types and swallows the whole press when one of them is refused; input-method commits are
 * instead trimmed to their accepted characters and passed on. Both paths share one test, which
 * admits backspace and Windows-1251 codes from 224 up.
 */
#include "widgets/search_field_filter.h"

#include "search/cp1251.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace handbook {

namespace {

constexpr QChar kBackspace(0x08);

// Ctrl with these keys types a control character in a Windows edit box.
QChar controlCharacterFor(int key)
{
    // Qt numbers these keys consecutively, so Ctrl+A gives 1 and Ctrl+V gives 22 (0x16).
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    switch (key) {
    case Qt::Key_BracketLeft:
        return QChar(0x1B);
    case Qt::Key_Backslash:
        return QChar(0x1C);
    case Qt::Key_BracketRight:
        return QChar(0x1D);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(0x0A);
    case Qt::Key_Backspace:
        // Ctrl+Backspace gives 0x7F rather than 0x08, so unlike plain Backspace it is refused.
        return QChar(0x7F);
    default:
        return QChar();
    }
}

// True for empty text, which is what lets key presses that type nothing through.
bool allAccepted(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isAcceptedTypedCharacter);
}

} // namespace

bool isAcceptedTypedCharacter(QChar ch)
{
    if (ch == kBackspace)
        return true;
    const std::optional<QByteArray> code = toWindows1251(QString(ch));
    // Without the cast a signed char would turn "я", byte 0xFF, into -1 and fail the comparison.
    return code && code->size() == 1 && quint8(code->at(0)) >= 224;
}

QString typedCharacters(const QKeyEvent &event)
{
    switch (event.key()) {
    // These events may carry a control character as their text; returning nothing keeps the filter
    // from swallowing them.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    // Ctrl+Alt is AltGr on Windows, which types the layout's character.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        const QChar control = controlCharacterFor(event.key());
        return control.isNull() ? QString() : QString(control);
    }
    return event.text();
}

SearchFieldKeyFilter::SearchFieldKeyFilter(QObject *parent)
    : QObject(parent)
{ }

SearchFieldKeyFilter *SearchFieldKeyFilter::install(QLineEdit *field)
{
    auto *filter = new SearchFieldKeyFilter(field);
    field->installEventFilter(filter);
    return filter;
}

bool SearchFieldKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString typed = typedCharacters(*static_cast<QKeyEvent *>(event));
        if (!allAccepted(typed))
            return true;
    } else if (event->type() == QEvent::InputMethod) {
        auto *input = static_cast<QInputMethodEvent *>(event);
        const QString committed = input->commitString();
        if (!allAccepted(committed)) {
            QString kept;
            std::copy_if(
                committed.begin(), committed.end(), std::back_inserter(kept), isAcceptedTypedCharacter);
            // The replacement range has to be handed back, because setCommitString resets it to 0,
            // 0 when it is left out.
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace handbook
