// Picture files decoded by the front end's codecs, and pages printed to a PDF file and
// read back with poppler's tools as a person would see them.

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "pictures/Bitmap.h"
#include "pictures/ChartPictures.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureFile.h"
#include "pictures/PicturePage.h"
#include "pictures/Unit4.h"
#include "platform/Files.h"
#include "qt/QtCanvas.h"
#include "qt/QtPictures.h"
#include "support/PictureFakes.h"
#include "support/QtTestApp.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {
namespace {

// ZEADC_PICTURE_DATA has to be a string literal, because it is joined to "/" as adjacent literals.
// The full path returned here is also the text that the decode test looks for in error messages.
std::string data(const std::string& name) {
    return std::string(ZEADC_PICTURE_DATA "/") + name;
}

// The limits leave room for small colour shifts when a page is rendered: (230, 40, 40) still
// counts as red, while white fails on green and blue.
bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool isBlue(QRgb p) {
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}

class PicturesQt : public ::testing::Test {
  protected:
    // Fonts, QPrinter and painting need an application object first. PdfFile inherits this hook,
    // so it can run more than once in a program; ensureQApplication creates the object only if
    // there is none.
    static void SetUpTestSuite() { ensureQApplication(); }
    QtPictureCodecs codecs;
};

TEST_F(PicturesQt, DecodesEveryFormatOrSaysWhy) {
    struct Case {
        const char* file;
        int width, height;  // 0: an error naming the file
    };
    // libemf2svg takes the EMF's inclusive bounds 0..99 × 0..49 as 99 × 49.
    for (const Case& c :
         {Case{"baseline.jpg", 160, 120}, Case{"progressive.jpg", 160, 120},
          Case{"grey.jpg", 40, 30}, Case{"bitmap.bmp", 7, 5}, Case{"icon.ico", 32, 32},
          Case{"metafile.wmf", 96, 48}, Case{"metafile.emf", 99, 49}, Case{"truncated.jpg", 0, 0},
          Case{"text.jpg", 0, 0}}) {
        try {
            // Neither outcome slips through: a 0 × 0 case that decodes fails on its real width
            // here, and a good file that throws fails on its non-zero width in the catch.
            const Picture p = loadPictureFile(data(c.file), codecs);
            EXPECT_EQ(p.width, c.width) << c.file;
            EXPECT_EQ(p.height, c.height) << c.file;
        } catch (const PictureError& e) {
            EXPECT_EQ(c.width, 0) << c.file << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(data(c.file)), std::string::npos) << e.what();
        }
    }
}

TEST_F(PicturesQt, MetafilesShowTheirDrawing) {
    // Both fixtures are white with the left half red.
    for (const char* file : {"metafile.wmf", "metafile.emf"}) {
        const Picture p = loadPictureFile(data(file), codecs);
        // The samples sit a quarter in from either side, well clear of the colour edge in the
        // middle: x = 24 and 72 of 96 for the WMF, 24 and 74 of 99 for the EMF. The mask below
        // drops the alpha byte.
        const std::uint32_t left = p.pixel(p.width / 4, p.height / 2);
        const std::uint32_t right = p.pixel(p.width * 3 / 4, p.height / 2);
        EXPECT_EQ(left & 0xFFFFFF, 0xFF0000u) << file;
        EXPECT_EQ(right & 0xFFFFFF, 0xFFFFFFu) << file;
    }
}

TEST_F(PicturesQt, DamagedBitmapsAndIconsAreErrors) {
    // Thirty bytes keep the 14-byte BMP file header and just 16 bytes of what follows, so the
    // start looks right and the data runs out. The other pairs try bytes that are no icon at all
    // and empty input.
    const std::string bmp = readWholeFile(data("bitmap.bmp"));
    for (const auto& [bytes, format] : {std::pair{bmp.substr(0, 30), RasterFormat::Bitmap},
                                        std::pair{std::string("not an icon"), RasterFormat::Icon},
                                        std::pair{std::string(), RasterFormat::Bitmap}})
        EXPECT_THROW(codecs.decodeRaster(bytes, format), AppError);
    // The tag is never closed, so this is not well-formed XML.
    EXPECT_THROW(codecs.renderSvg("<svg"), AppError);
}

TEST_F(PicturesQt, BitmapWrittenFromTheCanvasReadsBackPixelForPixel) {
    TempWorkDir dir;
    QtCanvas canvas(800, 500);
    canvas.setBrushColor(rgb(192, 192, 192));
    canvas.fillRect({0, 0, 800, 500});
    canvas.setPenColor(rgb(255, 0, 0));
    canvas.setPenWidth(3);
    canvas.moveTo(10, 400);
    canvas.lineTo(700, 20);
    canvas.setBrushColor(rgb(0, 0, 128));
    canvas.setFontColor(rgb(255, 255, 0));
    canvas.textOut(30, 30, "12:34:56");
    // The snapshot comes out 679 × 258 while the chart here is 600 wide and 280 high. Columns 600
    // to 678 therefore have no chart behind them and must be white; the rows end at 258, before
    // the chart does.
    const ChartWindow window{833, 387, 600, 280};
    const Picture snapshot = makeChartSnapshot(canvas, window);
    saveBitmap("chart.bmp", snapshot);

    // Qt's own reader opens the file, so the check does not depend on the program's BMP decoding.
    const QImage back("chart.bmp");
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.width(), 679);
    ASSERT_EQ(back.height(), 258);
    const QImage drawn = canvas.image();
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb want = x < 600 && y < 280 ? drawn.pixel(x, y) : qRgb(255, 255, 255);
            // Alpha is forced to opaque on both sides, so only colour is compared. ASSERT stops at
            // the first wrong pixel; EXPECT could report up to 175182 of them.
            ASSERT_EQ(back.pixel(x, y) | 0xFF000000u, want | 0xFF000000u) << x << "," << y;
        }
}

// Runs a command line and says whether it succeeded.
bool run(const std::string& command) {
    // The shell's exit status is 0 only when the command succeeded, so a tool that is not
    // installed gives false as well.
    return std::system(command.c_str()) == 0;
}

TEST_F(PicturesQt, ScreenPrintToPdfShowsTheChartCaptionAndDate) {
    TempWorkDir dir;
    // A chart: silver background, a red left half and a blue right half of the panel.
    QtCanvas canvas(1000, 600);
    canvas.setBrushColor(rgb(255, 0, 0));
    canvas.fillRect({0, 0, 340, 258});
    canvas.setBrushColor(rgb(0, 0, 255));
    canvas.fillRect({340, 0, 1000, 600});

    FakeDialogs dialogs;
    const std::string pdf = (dir.path() / "page.pdf").string();
    QtPrinter printer([&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    WindowHarness h;
    h.clock.set(DateTime{2008, 2, 1, 9, 5, 3});
    PictureServices qtPictures{canvas, dialogs, printer, codecs};
    TForm4 view(h.contextWith({.pictures = &qtPictures}));
    view.FormCreate();
    ChartPictures pictures({canvas, dialogs, printer, h.clock,
                            [] {
                                return ChartWindow{833, 387, 679, 258};
                            }},
                           view);
    pictures.N9Click();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists("tmp.bmp"));

    ASSERT_TRUE(run("pdftotext -layout '" + pdf + "' page.txt"));
    const std::string text = readWholeFile("page.txt");
    EXPECT_NE(text.find("Распечатано с экрана программы ЗЕ-VED1"), std::string::npos) << text;
    EXPECT_NE(text.find("Дата печати 01.02.08"), std::string::npos) << text;
    EXPECT_NE(text.find("Время печати 09:05:03"), std::string::npos) << text;

    ASSERT_TRUE(run("pdftoppm -r 40 -png -singlefile '" + pdf + "' page"));
    QImage page("page.png");
    ASSERT_FALSE(page.isNull());
    // Find the picture: the first row from the top with red in it.
    int top = -1;
    for (int y = 0; y < page.height() && top < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isRed(page.pixel(x, y))) {
                top = y;
                break;
            }
    ASSERT_GE(top, 0) << "no chart on the page";
    // Across the printable width: red on the left half, blue on the right half.
    int left = page.width(), right = 0;
    for (int x = 0; x < page.width(); ++x)
        if (isBlue(page.pixel(x, top + 5)) || isRed(page.pixel(x, top + 5))) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    const int width = right - left + 1;
    EXPECT_GT(width, page.width() * 8 / 10);
    const QRgb leftSide = page.pixel(left + width / 4, top + 5);
    const QRgb rightSide = page.pixel(left + width * 3 / 4, top + 5);
    EXPECT_TRUE(isRed(leftSide));
    EXPECT_TRUE(isBlue(rightSide));
    // Proportions kept: the picture is width × 258 / 679 high.
    int bottom = top;
    while (bottom + 1 < page.height() && isBlue(page.pixel(left + width * 3 / 4, bottom + 1)))
        ++bottom;
    EXPECT_NEAR(bottom - top + 1, width * 258.0 / 679.0, 3.0);
    // Dark text right under the picture.
    int darkRows = 0;
    for (int y = bottom + 1; y < std::min(page.height(), bottom + 40); ++y)
        for (int x = left; x < left + width / 2; ++x)
            if (qGray(page.pixel(x, y)) < 100) {
                ++darkRows;
                break;
            }
    EXPECT_GT(darkRows, 3);
    // For a person to look at, only when asked.
    if (const char* shots = std::getenv("ZEADC_SCREENSHOT_DIR"))
        page.save(QString::fromUtf8(shots) + "/zeadc-screen-print.png");
}

// The PDF file of a print is written as every other file is: through a link to its
// target, never over a read-only file, and never torn by a full disk.
class PdfFile : public PicturesQt {
  protected:
    // Prints a page to the file, as the print command does, through the dispatcher.
    void printTo(const std::string& name) {
        QtPrinter printer([&](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(name));
            return true;
        });
        // An error thrown while printing ends up as a message box recorded in h.boxView.texts, so
        // the tests look at boxes instead of catching exceptions.
        h.dispatcher.runEvent([&] {
            if (printer.printDialog())
                printPicturePage(printer, Picture(80, 40, 0xFFFF0000u), kScreenPrintCaption,
                                 DateTime{2008, 2, 1, 9, 5, 3});
        });
    }
    static std::vector<std::string> entries(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared with an exact list. Such a list also reveals a temporary file left behind.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before the harness, so the folder exists when the harness is built and is removed
    // after it is gone.
    TempWorkDir dir;
    WindowHarness h;
};

TEST_F(PdfFile, ALinkStaysAndItsTargetIsWritten) {
    std::filesystem::create_directory("shared");
    writeFileAtomic("shared/page.pdf", "old");
    std::filesystem::create_symlink("shared/page.pdf", "page.pdf");
    printTo("page.pdf");
    EXPECT_TRUE(h.boxView.texts.empty());
    // Renaming a finished file over the name page.pdf would have replaced the link with an
    // ordinary file.
    EXPECT_TRUE(std::filesystem::is_symlink("page.pdf"));
    EXPECT_EQ(readFilePrefix("shared/page.pdf", 5), "%PDF-");
    EXPECT_EQ(entries("shared"), std::vector<std::string>{"page.pdf"});
    EXPECT_EQ(entries("."), (std::vector<std::string>{"page.pdf", "shared"}));
}

TEST_F(PdfFile, AReadOnlyFileIsLeftAndSaidSoOnce) {
    writeFileAtomic("page.pdf", "operator's");
    // Removing the write permission does not prevent a rename over the file, which needs only a
    // writable folder. That is why the content is compared below as well as the message.
    std::filesystem::permissions("page.pdf", std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
    printTo("page.pdf");
    ASSERT_EQ(h.boxView.texts.size(), 1u);
    EXPECT_NE(h.boxView.texts[0].find("только для чтения"), std::string::npos)
        << h.boxView.texts[0];
    EXPECT_EQ(readWholeFile("page.pdf"), "operator's");
    EXPECT_EQ(entries("."), std::vector<std::string>{"page.pdf"});
}

// A full disk, made by a child process's file-size limit: the old file stays whole, no
// partial file is left beside it, and the failure names the file.
TEST_F(PdfFile, AFullDiskLeavesTheOldFileAndNoPartialOne) {
    writeFileAtomic("page.pdf", "old page");
    // The helper exits 0 only when it caught a FileError, so a print that claims success fails the
    // next line. The limit is lowered in a child because an ordinary process cannot raise its hard
    // limit again.
    const std::string command = std::string(ZEADC_PRINT_HELPER) + " '" +
                                (dir.path() / "page.pdf").string() + "' 2000 > said.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the failed write was not reported";
    EXPECT_NE(readWholeFile("said.txt").find("page.pdf"), std::string::npos);
    EXPECT_EQ(readWholeFile("page.pdf"), "old page");
    // said.txt is made by the shell's redirection; any other extra name would be a leftover of the
    // failed print.
    EXPECT_EQ(entries("."), (std::vector<std::string>{"page.pdf", "said.txt"}));
}

TEST_F(PicturesQt, ThePrintBoxBelongsToTheWindowItWasAskedFrom) {
    // A box owned by the main window opens behind another window of ours (the history
    // window) that asked for it; it belongs to the active window instead.
    QWidget mainWindow;
    QWidget asking;
    mainWindow.show();
    asking.show();
    asking.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking));
    QWidget* owner = nullptr;
    QtPrinter printer([&](QPrinter&, QWidget* parent) {
        owner = parent;
        return false;
    });
    printer.setParent(&mainWindow);
    EXPECT_FALSE(printer.printDialog());
    EXPECT_EQ(owner, &asking);
}

TEST(QtFilterTest, WindowsFiltersBecomeQtFilters) {
    EXPECT_EQ(toQtFilter("Bitmaps (*.bmp)|*.bmp").toStdString(), "Bitmaps (*.bmp)");
    // Label and patterns alternate between the bars. The first label already shows its patterns in
    // brackets and must not get them twice; the second has none and gains (*.ico). Semicolons
    // become spaces, and two semicolons separate the filters.
    EXPECT_EQ(toQtFilter("Все (*.jpg;*.bmp)|*.jpg;*.bmp|Значки|*.ico").toStdString(),
              "Все (*.jpg *.bmp);;Значки (*.ico)");
}

}  // namespace
}  // namespace zeadc::test
