#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;

namespace handbook {

// Whether a character typed into the search field may reach it: backspace (code 8) or a
// lower-case Cyrillic letter, Windows-1251 codes 224 to 255 ("а" to "я"). Everything else,
// "ё" included, is discarded.
bool isAcceptedTypedCharacter(QChar ch);

// The characters a key press types, as a Windows edit box receives them: empty for keys that
// type nothing (arrows, Home/End, Delete, F-keys, Shift+Insert) and for Tab, which moves the
// focus before any field sees it. Ctrl with a letter types that letter's control character
// (Ctrl+V is 0x16) whatever the platform or layout puts in the event's text.
QString typedCharacters(const QKeyEvent &event);

// Installed on the search field, discards every key press whose typed characters are not all
// accepted; key presses that type nothing pass untouched, so editing keys and Shift+Insert work.
// Text that is pasted (Shift+Insert, the context menu) or dropped is not typed and not
// filtered. Enter is discarded, so it starts no search. Committed input-method text is
// filtered the same way, character by character.
class SearchFieldKeyFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchFieldKeyFilter)

public:
    explicit SearchFieldKeyFilter(QObject *parent = nullptr);

    // Creates a filter owned by the field and installs it there.
    static SearchFieldKeyFilter *install(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace handbook
