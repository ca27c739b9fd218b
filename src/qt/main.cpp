#include <QApplication>
#include <clocale>

#include "platform/Conversions.h"
#include "qt/App.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("zeadc");
    // Numbers in the interface follow the locale's decimal separator, a comma by default.
    zeadc::setDecimalSeparator(zeadc::decimalSeparatorFromEnvironment());
    zeadc::App app;
    return QApplication::exec();
}
