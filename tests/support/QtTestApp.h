#pragma once

// For the tests of the Qt front end only: the one QApplication of a test program, and the
// whole program on it, made afresh for each test in a scratch working directory.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "platform/Conversions.h"
#include "qt/App.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {

inline void ensureQApplication() {
    static int argc = 1;
    static char name[] = "zeadc_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

class QtAppTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureQApplication(); }
    void SetUp() override {
        setDecimalSeparator(',');
        app = std::make_unique<App>();
    }
    // The view the program made for a window; null when it has none.
    FormView* viewOf(const Form& form) const {
        for (const auto& v : app->views())
            if (&v->form() == &form) return v.get();
        return nullptr;
    }

    TempWorkDir dir;
    std::unique_ptr<App> app;
};

}  // namespace zeadc::test
