#include "app/translations.h"

#include "core/paths.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace handbook {

bool installRussianTranslations(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    // Qt's catalogues (Debian: qt6-translations-l10n); a program folder that carries its own
    // (a Windows install made with windeployqt) is looked in first.
    const QStringList folders { programFolder() + QStringLiteral("translations"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) };
    const auto install = [&](const QString &catalogue) {
        for (const QString &folder : folders) {
            auto translator = std::make_unique<QTranslator>(&app);
            if (translator->load(catalogue, folder))
                return QCoreApplication::installTranslator(translator.release());
        }
        return false;
    };
    const bool base = install(QStringLiteral("qtbase_ru"));
    install(QStringLiteral("qtwebengine_ru")); // the viewer's context menu
    return base;
}

} // namespace handbook
