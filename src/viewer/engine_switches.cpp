/*
 * Edits the switch list held in an environment variable by a full round trip: the text is split
 * into unquoted items, one rule changes the items, and the result is joined and written back.
 * Splitting drops the quotes and joining puts them back, so the rules compare bare text. Nothing
 * is kept between calls; the variable itself is the only state.
 */
#include "viewer/engine_switches.h"

#include <algorithm>

namespace handbook {

namespace {

constexpr auto kVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

QByteArray joined(const QByteArrayList &switches)
{
    QByteArray flags;
    for (const QByteArray &item : switches) {
        if (!flags.isEmpty())
            flags += ' ';
        // Quotes go round the whole item, wherever they stood before: --a="b c" is split to --a=b
        // c and written as "--a=b c", which splits to the same item again.
        const bool quoted = std::any_of(item.begin(), item.end(), isSpace);
        flags += quoted ? '"' + item + '"' : item;
    }
    return flags;
}

// The switch's name, "--name" of "--name=value".
QByteArrayView nameOf(const QByteArray &item)
{
    const qsizetype equals = item.indexOf('=');
    return equals < 0 ? QByteArrayView(item) : QByteArrayView(item).first(equals);
}

} // namespace

QByteArrayList splitEngineSwitches(QByteArrayView flags)
{
    QByteArrayList switches;
    QByteArray item;
    bool inItem = false;
    bool inQuote = false;
    // A quote toggles the state without ending the item, so quoted and bare parts join into one;
    // an unclosed quote takes in the rest of the text, spaces included.
    for (const char c : flags) {
        if (c == '"') {
            inQuote = !inQuote;
            inItem = true;
        } else if (isSpace(c) && !inQuote) {
            if (inItem)
                switches << item;
            item.clear();
            inItem = false;
        } else {
            item += c;
            inItem = true;
        }
    }
    if (inItem && !item.isEmpty())
        switches << item;
    return switches;
}

void addEngineSwitch(QByteArrayView name, QByteArrayView value, SwitchRule rule)
{
    QByteArrayList switches = splitEngineSwitches(qgetenv(kVariable));
    const QByteArray ours
        = value.isEmpty() ? name.toByteArray() : name.toByteArray() + '=' + value.toByteArray();
    const auto sameName = [name](const QByteArray &item) { return nameOf(item) == name; };
    const auto given = std::find_if(switches.begin(), switches.end(), sameName);
    switch (rule) {
    case SwitchRule::UnlessGiven:
        if (given == switches.end())
            switches << ours;
        break;
    case SwitchRule::Always:
        // Every switch of that name goes, not just the first: setting --a to 3 turns "--a=1 --b
        // --a=2" into "--b --a=3".
        switches.erase(std::remove_if(switches.begin(), switches.end(), sameName), switches.end());
        switches << ours;
        break;
    case SwitchRule::ListItem:
        if (given == switches.end()) {
            switches << ours;
        } else if (given->size() == name.size()) {
            given->append('=').append(value); // "--name" alone: the list starts with this value
        } else if (!given->sliced(name.size() + 1).split(',').contains(value)) {
            given->append(',').append(value);
        }
        break;
    }
    qputenv(kVariable, joined(switches));
}

} // namespace handbook
