#pragma once

// The "C" locale for the C library's number routines, whatever locale the front end set.

#include <locale.h>

namespace zeadc {

class CLocale {
  public:
    CLocale() : loc_(newlocale(LC_ALL_MASK, "C", nullptr)) {}
    ~CLocale() {
        if (loc_) freelocale(loc_);
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;
    locale_t get() const { return loc_; }

  private:
    locale_t loc_;
};

// The one made on first use.
const CLocale& cLocale();

// Makes the C locale this thread's own until the end of the scope.
class UsingCLocale {
  public:
    UsingCLocale() : previous_(uselocale(cLocale().get())) {}
    ~UsingCLocale() { uselocale(previous_); }
    UsingCLocale(const UsingCLocale&) = delete;
    UsingCLocale& operator=(const UsingCLocale&) = delete;

  private:
    locale_t previous_;
};

}  // namespace zeadc
