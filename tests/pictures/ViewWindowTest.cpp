// The picture commands of the main window and the picture view window, on real files in
// a scratch working directory, with scripted dialogs and a recording printer.

#include <gtest/gtest.h>

#include <filesystem>

#include "pictures/Bitmap.h"
#include "pictures/ChartPictures.h"
#include "pictures/ChartSnapshot.h"
#include "pictures/JpegDecoder.h"
#include "pictures/PictureFile.h"
#include "pictures/Unit4.h"
#include "platform/Files.h"
#include "support/PictureFakes.h"
#include "support/StandInMainWindow.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {
namespace {

// Members are built in the order they stand. The three references reach into h, and main and view
// are built from h.ctx, so h must stay above them. dir comes first and is destroyed last, so the
// scratch directory is there for as long as the windows are. The constructor's body runs after all
// of them, and declares, wires and creates in that order.
class ViewWindowTest : public ::testing::Test {
  protected:
    ViewWindowTest() {
        h.clock.set(DateTime{2008, 2, 1, 9, 5, 3});
        // The chart's source picture is larger than the 688 × 311 panel in window, so a snapshot
        // that took the source's size would be noticed.
        h.pictures.chart.picture = placePicture(1920, 1080);
        h.declareAll();
        for (Window* w : h.windows.list()) w->wire();
        view.create(nullptr);
    }

    std::string fullPath(const std::string& name) const { return (dir.path() / name).string(); }
    // Gives the picture the handlers are expected to save or print, made from the same chart and
    // window. Tests may call it after the click, as neither changes in between.
    Picture snapshot() const { return makeChartSnapshot(chart, window); }
    // These three look the handler up by name and call it directly, so what it throws reaches the
    // test and can be checked with EXPECT_THROW.
    void N5Click() { h.declared.handler("N5Click")(); }
    void N8Click() { h.declared.handler("N8Click")(); }
    void N9Click() { h.declared.handler("N9Click")(); }

    TempWorkDir dir;
    WindowHarness h;
    FakeDialogs& dialogs = h.pictures.dialogs;
    RecordingPrinter& printer = h.pictures.printer;
    FakeChart& chart = h.pictures.chart;
    ChartWindow window{842, 440, 688, 311};
    StandInMainWindow main{h.ctx};
    TForm4 view{h.ctx};
};

// Only create() has run here, so these are the values the window has before a picture is opened.
TEST_F(ViewWindowTest, CreatedHiddenUnderTheToolBar) {
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(view.left(), 0);
    EXPECT_EQ(view.top(), 77);
    EXPECT_EQ(view.caption(), "Просмотр");
    EXPECT_TRUE(view.stayOnTop());
    EXPECT_FALSE(view.Button2.visible());
    EXPECT_EQ(view.Button1.caption(), "Печать");
}

TEST_F(ViewWindowTest, SaveProposesTheDateNameAndWritesTheSnapshot) {
    dialogs.saveAnswers = {std::string("chart.picture")};  // any extension, none added
    N5Click();
    // The clock's 2008, 2, 1, 9, 5, 3 becomes 02.01.08_09.05.03: each field has two digits, and
    // the shortened year stands after the other two date fields.
    EXPECT_EQ(dialogs.saveDefaults, std::vector<std::string>{"02.01.08_09.05.03.bmp"});
    EXPECT_EQ(dialogs.saveFilters, std::vector<std::string>{"Bitmaps (*.bmp)|*.bmp"});
    EXPECT_EQ(readWholeFile("chart.picture"), encodeBitmap(snapshot()));
    EXPECT_TRUE(dialogs.replaceQuestions.empty());
    // tmp.bmp belongs to printing from the screen; saving must not leave one.
    EXPECT_FALSE(std::filesystem::exists("tmp.bmp"));
}

// However the window system sizes the main window around it, the whole chart is saved.
TEST_F(ViewWindowTest, SnapshotIsTheWholeChartPanel) {
    for (const auto& [width, height] : {std::pair{833, 387}, std::pair{400, 200}}) {
        main.setSize(width, height);
        dialogs.saveAnswers = {std::string("chart.bmp")};
        // The second round finds the chart.bmp of the first. Without a yes here the file would
        // still hold the earlier snapshot and the second window size would go untested.
        dialogs.replaceAnswer = true;
        N5Click();
        const Picture saved =
            h.pictures.codecs.decodeRaster(readWholeFile("chart.bmp"), RasterFormat::Bitmap);
        EXPECT_EQ(std::pair(saved.width, saved.height), std::pair(688, 311)) << width;
    }
}

TEST_F(ViewWindowTest, SaveCancelledWritesNothing) {
    dialogs.saveAnswers = {std::nullopt};
    N5Click();
    // The whole directory is checked, so a leftover temporary file would fail this as well as a
    // saved picture.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ViewWindowTest, SaveAsksBeforeReplacingAFile) {
    writeFileAtomic("old.bmp", "keep me");
    // One name is queued for each of the two clicks. Both clicks must ask, since old.bmp exists
    // each time; only the answer differs.
    dialogs.saveAnswers = {std::string("old.bmp"), std::string("old.bmp")};
    dialogs.replaceAnswer = false;
    N5Click();
    EXPECT_EQ(readWholeFile("old.bmp"), "keep me");
    dialogs.replaceAnswer = true;
    N5Click();
    EXPECT_EQ(readWholeFile("old.bmp"), encodeBitmap(snapshot()));
    EXPECT_EQ(dialogs.replaceQuestions.size(), 2u);
}

TEST_F(ViewWindowTest, SaveIntoAFolderThatCannotBeWrittenIsAnError) {
    dialogs.saveAnswers = {std::string("no-such-folder/chart.bmp")};
    EXPECT_THROW(N5Click(), FileError);
}

TEST_F(ViewWindowTest, ScreenPrintWritesTmpBmpAndPrintsTheSnapshot) {
    N9Click();
    const Picture shot = snapshot();
    EXPECT_EQ(readWholeFile("tmp.bmp"), encodeBitmap(shot));
    EXPECT_EQ(printer.dialogs, 1);
    EXPECT_EQ(printer.drawn, shot);
    EXPECT_EQ(printer.drawnAt.height(), 2170);  // 4800 / 688 × 311, rounded
    ASSERT_EQ(printer.texts.size(), 2u);
    EXPECT_EQ(printer.texts[0].text, "Распечатано с экрана программы ЗЕ-VED1");
    // 2270 is 100 more than the scaled height of 2170 checked above.
    EXPECT_EQ(printer.texts[1].y, 2270);
    // The view window serves as the holder of the printed picture and is not shown to the
    // operator.
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(*view.Image1.picture(), shot);
}

// Shows the order inside the handler: the file is written and the hidden window takes the picture
// and its size before the print dialog is answered. Cancelling undoes neither; it only keeps the
// printer's log empty.
TEST_F(ViewWindowTest, ScreenPrintCancelledStillLeavesTmpBmpAndTheHiddenSnapshot) {
    printer.confirm = false;
    N9Click();
    EXPECT_TRUE(std::filesystem::exists("tmp.bmp"));
    EXPECT_TRUE(printer.log.empty());
    EXPECT_FALSE(view.visible());
    // An ASSERT, because the next line dereferences the picture.
    ASSERT_TRUE(view.Image1.picture());
    EXPECT_EQ(view.Image1.picture()->width, 688);
    EXPECT_EQ(view.width(), 688);
    EXPECT_EQ(view.height(), 311);
}

TEST_F(ViewWindowTest, ScreenPrintStopsBeforeTheDialogWhenTmpBmpCannotBeWritten) {
    // A directory with the same name makes the write fail. With no dialog counted and no picture
    // in the view, the write is shown to come before both.
    std::filesystem::create_directory("tmp.bmp");
    EXPECT_THROW(N9Click(), FileError);
    EXPECT_EQ(printer.dialogs, 0);
    EXPECT_FALSE(view.Image1.picture());
}

TEST_F(ViewWindowTest, ViewCancelledLeavesTheWindowHidden) {
    dialogs.openAnswers = {std::nullopt};
    N8Click();
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(dialogs.openFilters, std::vector<std::string>{openPictureFilter()});
}

TEST_F(ViewWindowTest, ViewShowsThePictureAtItsSizeAndPrintsItWithItsPath) {
    saveBitmap("shown.bmp", placePicture(300, 200));
    // The full path is given because the window keeps it as chosen and prints it under
    // "Распечатано из файла".
    dialogs.openAnswers = {fullPath("shown.bmp")};
    N8Click();
    EXPECT_TRUE(view.visible());
    EXPECT_TRUE(view.Image1.visible());
    EXPECT_EQ(view.Image1.bounds().width, 300);
    EXPECT_EQ(view.Image1.bounds().height, 200);
    EXPECT_EQ(view.width(), 300);
    EXPECT_EQ(view.FileName(), fullPath("shown.bmp"));

    view.Button1.click();
    ASSERT_EQ(printer.texts.size(), 2u);
    EXPECT_EQ(printer.texts[0].text, "Распечатано из файла " + fullPath("shown.bmp"));
    EXPECT_EQ(printer.drawnAt.height(), 3200);  // 4800 / 300 * 200
    EXPECT_EQ(printer.drawn, placePicture(300, 200));
}

// Each side takes the larger of picture and button: 75 over 10 for the width, 25 over 5 for the
// height.
TEST_F(ViewWindowTest, APictureSmallerThanThePrintButtonKeepsTheButtonInTheWindow) {
    saveBitmap("tiny.bmp", Picture(10, 5));
    dialogs.openAnswers = {fullPath("tiny.bmp")};
    N8Click();
    EXPECT_EQ(view.width(), 75);
    EXPECT_EQ(view.height(), 25);
}

// The first click shows a good picture, so there is something to lose. The failed second click
// hides the window but keeps the earlier picture and its path.
TEST_F(ViewWindowTest, AFileThatIsNotAPictureIsReportedAndChangesNothing) {
    saveBitmap("good.bmp", Picture(40, 30));
    dialogs.openAnswers = {fullPath("good.bmp")};
    N8Click();
    // The extension selects the JPEG decoder, and the text inside makes that decoder refuse the
    // file.
    writeFileAtomic("bad.jpg", "Это не рисунок");
    dialogs.openAnswers = {fullPath("bad.jpg")};
    try {
        N8Click();
        FAIL() << "a text file opened as a picture";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find(fullPath("bad.jpg")), std::string::npos) << e.what();
    }
    EXPECT_FALSE(view.visible());
    EXPECT_EQ(view.FileName(), fullPath("good.bmp"));
    EXPECT_EQ(view.Image1.picture()->width, 40);
}

TEST_F(ViewWindowTest, PrintFromTheViewCancelledPrintsNothing) {
    saveBitmap("shown.bmp", Picture(30, 20));
    dialogs.openAnswers = {fullPath("shown.bmp")};
    N8Click();
    printer.confirm = false;
    view.Button1.click();
    // The dialog was opened once, so the empty log below comes from the operator's refusal and not
    // from a click that did nothing.
    EXPECT_EQ(printer.dialogs, 1);
    EXPECT_TRUE(printer.log.empty());
}

// Letter case does not matter, and only the last part of the path is looked at: "dir.jpg/file" has
// no extension of its own, so it has no format. An unsupported or absent extension gives nullopt,
// not an exception.
TEST(PictureFileTest, FormatFollowsTheExtension) {
    struct Case {
        const char* path;
        std::optional<PictureFormat> format;
    };
    for (const Case& c :
         {Case{"a.bmp", PictureFormat::Bitmap}, Case{"a.BMP", PictureFormat::Bitmap},
          Case{"a.jpg", PictureFormat::Jpeg}, Case{"/x/a.JPEG", PictureFormat::Jpeg},
          Case{"a.ico", PictureFormat::Icon}, Case{"a.wmf", PictureFormat::Metafile},
          Case{"a.Emf", PictureFormat::EnhancedMetafile}, Case{"a.png", std::nullopt},
          Case{"dir.jpg/file", std::nullopt}, Case{"noext", std::nullopt}})
        EXPECT_EQ(pictureFormatOf(c.path), c.format) << c.path;
}

TEST(PictureFileTest, FailuresNameTheFile) {
    TempWorkDir dir;
    BitmapOnlyCodecs codecs;
    writeFileAtomic("notes.txt", "text");
    // Two different failures: a supported extension with no file behind it, and an existing file
    // whose extension has no format.
    for (const char* name : {"missing.bmp", "notes.txt"}) {
        try {
            loadPictureFile(name, codecs);
            ADD_FAILURE() << name;
        } catch (const PictureError& e) {
            // The names are passed in relative form, yet the message must hold the full path, so
            // the operator can tell which folder was meant.
            EXPECT_NE(std::string(e.what()).find((dir.path() / name).string()), std::string::npos)
                << e.what();
        }
    }
}

TEST(PictureFileTest, OpenFilterHasAllFormatsFirstThenOnePerFormat) {
    const std::string& f = openPictureFilter();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(f.rfind("Все (*.bmp;*.jpg;*.jpeg;*.ico;*.emf;*.wmf)|", 0), 0u);
    for (const char* entry : {"|*.bmp|", "|*.jpg;*.jpeg|", "|*.ico|"})
        EXPECT_NE(f.find(entry), std::string::npos) << entry;
    // "|*.emf;*.wmf" is 12 characters long. Both metafile formats share this one entry, and it
    // must be the last.
    EXPECT_EQ(f.substr(f.size() - 12), "|*.emf;*.wmf");
}

}  // namespace
}  // namespace zeadc::test
