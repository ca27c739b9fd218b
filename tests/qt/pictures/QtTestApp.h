#pragma once

#include <QApplication>

namespace zeadc::test {

// The one QApplication of a test program.
inline void ensureQApplication() {
    static int argc = 1;
    static char name[] = "pictures_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace zeadc::test
