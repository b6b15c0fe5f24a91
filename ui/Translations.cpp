#include "ui/Translations.h"

#include "core/platform/FileSystem.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// The translations in use, owned here; Qt only keeps pointers to them.
std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

bool install(std::unique_ptr<QTranslator> translator)
{
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    installed().push_back(std::move(translator));
    return true;
}

} // namespace

QString installTranslations(const QLocale& locale)
{
    removeTranslations();
    // The program's translations are compiled in, so every way of installing
    // it (a folder of its own, the system's package) has them.
    auto own = std::make_unique<QTranslator>();
    if (!own->load(locale, QStringLiteral("quillet"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        return {};
    // The language the file is for, not the locale asked for ("de" for de_AT).
    const QString language = own->language().section(QLatin1Char('_'), 0, 0);
    if (!install(std::move(own)))
        return {};
    // Qt's own texts come from Debian's Qt translations where installed; a
    // system without them shows Qt's dialogs in English.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(std::move(qt));
    return language;
}

void removeTranslations()
{
    for (const auto& t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
}

bool translationInstalled()
{
    return !installed().empty();
}

std::string helpFileFor(const std::string& helpPath, const QString& language)
{
    const std::string english = ".hlp";
    if (language.isEmpty() || helpPath.size() < english.size()
        || helpPath.compare(helpPath.size() - english.size(), english.size(), english) != 0)
        return helpPath;
    const std::string translated
        = helpPath.substr(0, helpPath.size() - english.size()) + "_" + language.toStdString() + english;
    return pathExists(translated) ? translated : helpPath;
}
