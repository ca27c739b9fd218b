// The About window: its content from the deployer's files or ours, its place, its OK.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/Unit9.h"
#include "platform/Files.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {
namespace {

namespace fs = std::filesystem;

// `folder` is initialised from `dir`, so it must be declared after it. `form` is last and so is
// destroyed first, while the harness whose context it was given still exists.
class AboutWindow : public ::testing::Test {
  protected:
    AboutWindow() {
        fs::create_directory(folder);
        h.desktop.set({1024, 768});
    }
    // Copies the default files only where a test asks for them; the other tests see what happens
    // when they are absent.
    void ship() {
        for (const char* name : {"default.jpg", "default.txt"})
            fs::copy_file(fs::path(ZEADC_ABOUT_DEFAULTS) / name, folder / name);
    }
    // Files must be in the folder before this call, which builds the window from them. The fixture
    // owns the window, and a second call would destroy the first.
    TForm9& create() {
        form = std::make_unique<TForm9>(h.ctx, folder.string());
        form->create(nullptr);
        return *form;
    }

    TempWorkDir dir;
    fs::path folder = dir.path() / "about";
    WindowHarness h;
    std::vector<std::string>& reports = h.reports;
    std::unique_ptr<TForm9> form;
};

TEST_F(AboutWindow, ShowsOurPictureAndTextsWhenTheDeployerAddedNone) {
    ship();
    TForm9& f = create();
    EXPECT_EQ(f.caption(), "Об авторах");
    EXPECT_TRUE(f.stayOnTop());
    EXPECT_FALSE(f.visible());
    ASSERT_TRUE(f.Image1.picture());
    EXPECT_EQ(f.Image1.picture()->width, 420);
    EXPECT_TRUE(f.Image1.stretch());
    EXPECT_EQ(f.Image1.bounds().width, 420);
    EXPECT_EQ(f.Image1.bounds().height, 240);
    EXPECT_EQ(f.Titles[0].caption(), "ЗЕ-VAV2");
    EXPECT_EQ(f.Titles[1].caption(), "зелонский");
    EXPECT_EQ(f.Titles[2].caption(), "аналогово-цифровой преобразователь");
    EXPECT_EQ(f.SoftwareHeading.caption(), "Автор программной части:");
    EXPECT_EQ(f.HardwareHeading.caption(), "Автор аппаратной части:");
    EXPECT_EQ(f.SoftwareLines[0].caption(), neutralAboutTexts().software[0]);
    EXPECT_EQ(f.NoteLines[1].caption(), neutralAboutTexts().notes[1]);
    EXPECT_EQ(f.Label1.caption(), "          OK          ");
    EXPECT_EQ(f.Bevel1.bounds().width, 81);
    EXPECT_EQ(f.Bevel1.bounds().height, 25);
    EXPECT_TRUE(reports.empty());
    // Placed low in the centre: (1024 - 420) / 2 and 768 - 240 - 60.
    EXPECT_EQ(f.left(), 302);
    EXPECT_EQ(f.top(), 468);
}

TEST_F(AboutWindow, TheDeployersOwnFilesComeFirst) {
    ship();
    fs::copy_file(fs::path(ZEADC_PICTURE_DATA) / "grey.jpg", folder / "about.jpg");
    // The text covers the forms a line may take: a leading #, spaces around the equals sign or
    // none, an ending of \r\n, and an unknown key, which does not disturb the others.
    writeFileAtomic((folder / "about.txt").string(),
                    "# ours\nsoftware.name = Иван Петров\nsoftware.web=ivan.example\n"
                    "hardware.mail = hw@example.org\r\ncredit = Спасибо\nunknown = x\n");
    TForm9& f = create();
    EXPECT_EQ(f.Image1.picture()->width, 40);  // grey.jpg, stretched by the view
    EXPECT_EQ(f.SoftwareLines[0].caption(), "Иван Петров");
    EXPECT_EQ(f.SoftwareLines[1].caption(), "ivan.example");
    // The lines stand in the order name, web, mail, so the mail address is at index 2.
    EXPECT_EQ(f.HardwareLines[2].caption(), "hw@example.org");
    EXPECT_EQ(f.CreditLine.caption(), "Спасибо");
    // What the deployer left out keeps our neutral text.
    EXPECT_EQ(f.NoteLines[0].caption(), neutralAboutTexts().notes[0]);
}

TEST_F(AboutWindow, ADamagedDeployerPictureIsReportedAndOursShown) {
    ship();
    fs::copy_file(fs::path(ZEADC_PICTURE_DATA) / "truncated.jpg", folder / "about.jpg");
    TForm9& f = create();
    // One report, naming the file: the damaged picture does not stop the window, which goes on to
    // the default picture, 420 wide.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find((folder / "about.jpg").string()), std::string::npos) << reports[0];
    ASSERT_TRUE(f.Image1.picture());
    EXPECT_EQ(f.Image1.picture()->width, 420);
}

TEST_F(AboutWindow, WithoutAnyFilesTheWindowStillOpens) {
    // The folder exists but is empty. Missing files are no error: the picture stays null, the
    // credit is the built-in one and nothing is reported.
    TForm9& f = create();
    EXPECT_FALSE(f.Image1.picture());
    EXPECT_EQ(f.CreditLine.caption(), neutralAboutTexts().credit);
    EXPECT_TRUE(reports.empty());
}

TEST_F(AboutWindow, OpensFromItsCommandAndTheFolderBesideTheProgram) {
    // Built without a folder argument. The test program about_tests lies in the parent directory
    // of aboutFolder(), which shows that the folder is looked for beside the running program.
    TForm9 beside(h.ctx);
    EXPECT_EQ(fs::path(TForm9::aboutFolder()).filename(), "about");
    EXPECT_TRUE(fs::exists(fs::path(TForm9::aboutFolder()).parent_path() / "about_tests"));
    // The declarations are a temporary that lives to the end of this statement, so the handler is
    // called within it.
    Declarations::of({&beside}).handler("N18Click")();
    EXPECT_TRUE(beside.visible());
}

TEST_F(AboutWindow, OkSinksOnPressRisesOnReleaseAndClosesOnClick) {
    ship();
    TForm9& f = create();
    f.show();
    // The label's events are raised one by one: pressing and releasing move only the bevel, and
    // the window closes on the click alone.
    f.Label1.onMouseDown();
    EXPECT_EQ(f.Bevel1.bevelOuter(), Bevel::Lowered);
    // Released outside the label: raised again, no click, the window stays.
    f.Label1.onMouseUp();
    EXPECT_EQ(f.Bevel1.bevelOuter(), Bevel::Raised);
    EXPECT_TRUE(f.visible());
    f.Label1.onMouseDown();
    f.Label1.onMouseUp();
    f.Label1.onClick();
    EXPECT_EQ(f.Bevel1.bevelOuter(), Bevel::Raised);
    EXPECT_FALSE(f.visible());
}

}  // namespace
}  // namespace zeadc::test
