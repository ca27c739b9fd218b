#include "qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>

namespace zeadc {

QString RussianButtonTexts::translate(const char*, const char* sourceText, const char*, int) const {
    if (std::strcmp(sourceText, "OK") == 0 || std::strcmp(sourceText, "&OK") == 0)
        return QString::fromUtf8("ОК");
    return {};
}

RussianQtTexts::RussianQtTexts() : previousLocale_(QLocale()) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Dates, sizes and file types in the standard dialogs follow Qt's default locale.
    QLocale::setDefault(russian);
    loaded_ = translator_.load(russian, "qtbase", "_",
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Translators leave the application by themselves when they are destroyed; the one
    // installed last is asked first.
    if (loaded_) QCoreApplication::installTranslator(&translator_);
    QCoreApplication::installTranslator(&buttons_);
}

RussianQtTexts::~RussianQtTexts() {
    QLocale::setDefault(previousLocale_);
}

}  // namespace zeadc
