#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

namespace handbook {

// How a switch joins the engine's start-up switches.
enum class SwitchRule {
    // Added only when the list has no switch of that name: the user's own value stays.
    UnlessGiven,
    // In place of any switch of that name: the program depends on its value, whatever the user's
    // switches say.
    Always,
    // The value joins the switch's comma-separated list (the switch is added when missing), once.
    ListItem,
};

// Adds a switch ("--name" or "--name=value") to the web engine's start-up switches, the
// QTWEBENGINE_CHROMIUM_FLAGS environment variable, which the engine reads once, as it starts.
// Call before the application object exists. Adding the same switch again changes nothing.
void addEngineSwitch(
    QByteArrayView name, QByteArrayView value = {}, SwitchRule rule = SwitchRule::UnlessGiven);

// The switches of such a list, one by one, split as the engine splits them: at white space, with
// double quotes around a part that holds spaces.
QByteArrayList splitEngineSwitches(QByteArrayView flags);

} // namespace handbook
