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
    bool base = false;
    for (const auto *catalogue : { "qtbase_ru", "qtwebengine_ru" }) {
        for (const QString &folder : folders) {
            auto translator = std::make_unique<QTranslator>(&app);
            if (translator->load(QString::fromLatin1(catalogue), folder)) {
                base = base || qstrcmp(catalogue, "qtbase_ru") == 0;
                QCoreApplication::installTranslator(translator.release());
                break;
            }
        }
    }
    return base;
}

} // namespace handbook
