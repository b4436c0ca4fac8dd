#pragma once

// The parts of the splash screen's movie band a test or benchmark looks at, found as the child
// widgets they are; the band itself offers tests nothing of its own.

#include "splash/movie_player.h"

#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineView>

struct SplashParts
{
    // The player's web view; null once the player has ended and its view has gone.
    static QWebEngineView *view(const handbook::MoviePlayer &band)
    {
        return band.findChild<QWebEngineView *>();
    }
    // How far the movie got, as the player's page says ("loading", "playing", "refused"); empty
    // once the player has ended.
    static QString state(const handbook::MoviePlayer &band)
    {
        const QWebEngineView *v = view(band);
        return v ? v->page()->title() : QString();
    }
};
