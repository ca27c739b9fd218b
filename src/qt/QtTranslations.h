#pragma once

// Qt's own texts in Russian: the standard colour, font, open, save and print dialogs and
// their buttons. Loaded whatever the user's locale, since the whole interface is Russian;
// they come from the distribution's Qt translations (qtbase_ru).

#include <QLocale>
#include <QTranslator>

namespace zeadc {

// The few texts the distribution's translation keeps in Latin letters ("OK"), in Russian.
class RussianButtonTexts final : public QTranslator {
  public:
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

class RussianQtTexts {
  public:
    // In force while the object lives; without the translations Qt's own texts stay English.
    RussianQtTexts();
    ~RussianQtTexts();
    RussianQtTexts(const RussianQtTexts&) = delete;
    RussianQtTexts& operator=(const RussianQtTexts&) = delete;
    bool loaded() const { return loaded_; }

  private:
    QLocale previousLocale_;
    QTranslator translator_;
    RussianButtonTexts buttons_;
    bool loaded_ = false;
};

}  // namespace zeadc
