/*
 * Saves, prints and previews the chart as a bitmap. Printing goes through a fixed working file,
 * which is loaded into the view window and printed from there.
 */
#include "pictures/ChartPictures.h"

#include "pictures/Bitmap.h"
#include "pictures/PicturePage.h"
#include "pictures/Unit4.h"
#include "platform/Files.h"

namespace zeadc {

ChartPictures::ChartPictures(const Services& services, TForm4& view)
    : services_(services), view_(view) {}

void ChartPictures::N5Click() {
    // Taken before the dialog opens, so the file shows the chart as it was at the command, however
    // long the operator takes.
    const Picture snapshot = makeChartSnapshot(services_.chart, services_.window());
    const auto chosen = services_.dialogs.savePicture(defaultPictureName(services_.clock.now()),
                                                      kSaveFilter, kSaveTitle);
    if (!chosen) return;
    // Replacing a file is the operator's decision, as in every desktop save dialog.
    if (fileExists(*chosen) && !services_.dialogs.confirmReplace(*chosen, kSaveTitle)) return;
    saveBitmap(*chosen, snapshot);
}

void ChartPictures::N9Click() {
    // Written without asking, over the previous print's file. If writing throws, nothing is
    // printed.
    saveBitmap(kScreenPrintFile, makeChartSnapshot(services_.chart, services_.window()));
    if (fileExists(kScreenPrintFile)) view_.loadPicture(kScreenPrintFile);
    view_.hide();
    Printer& printer = services_.printer;
    if (printer.printDialog()) {
        // Without a loaded picture nothing is printed, even after the dialog was accepted.
        if (const auto& picture = view_.Image1.picture())
            printPicturePage(printer, *picture, kScreenPrintCaption, services_.clock.now());
    }
    view_.hide();
}

void ChartPictures::N8Click() {
    view_.show();
    view_.Button2.click();
}

}  // namespace zeadc
