// Prints one page to a PDF file with the process's file-size limit lowered, as a full disk
// would fail the file's write. Says what the print reported and exits 0
// when the failure was reported, 1 when the print claimed success.
//
//     print_under_file_limit FILE.pdf LIMIT-BYTES

#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures/PicturePage.h"
#include "platform/Errors.h"
#include "qt/QtPictures.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QApplication application(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    zeadc::QtPrinter printer([&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        return true;
    });
    zeadc::Picture picture(200, 100);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixel(x, y) = 0xFF000000u | (x * 997u + y);
    // Past this point nothing but the file itself is written.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = std::strtoul(argv[2], nullptr, 10);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        if (!printer.printDialog()) return 2;
        zeadc::printPicturePage(printer, picture, zeadc::kScreenPrintCaption,
                                zeadc::DateTime{2008, 2, 1, 9, 5, 3});
    } catch (const zeadc::FileError& e) {
        std::puts(e.what());
        return 0;
    }
    return 1;
}
