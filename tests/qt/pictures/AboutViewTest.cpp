// The About window on screen: its background and the bevel-and-label OK under the mouse.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <filesystem>

#include "app/Unit9.h"
#include "platform/Dispatcher.h"
#include "qt/FormView.h"
#include "support/QtTestApp.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {
namespace {

// Builds a shown About form on a temporary folder holding one picture, then wraps it in a view,
// anew for each test. The tests send mouse events to the view's widgets or grab its pixels, and
// check the outcome on both form and view.
class AboutView : public ::testing::Test {
  protected:
    // Runs before the first fixture is constructed, which matters because the constructor already
    // creates a widget and Qt needs the application object first.
    static void SetUpTestSuite() { ensureQApplication(); }
    AboutView() {
        const auto folder = dir.path() / "about";
        std::filesystem::create_directory(folder);
        // Throws if the picture can't be copied, so the test fails here and not later on a wrong
        // colour.
        std::filesystem::copy_file(ZEADC_PICTURE_DATA "/cmyk.jpg", folder / "about.jpg");
        form = std::make_unique<TForm9>(h.ctx, folder.string());
        form->FormCreate();
        form->show();
        view = std::make_unique<FormView>(*form, h.dispatcher, pacer, nullptr);
    }

    // Members are destroyed in reverse order: the view goes before the form, pacer and harness it
    // was given, and the folder goes last.
    TempWorkDir dir;
    WindowHarness h;
    FramePacer pacer;
    std::unique_ptr<TForm9> form;
    std::unique_ptr<FormView> view;
};

TEST_F(AboutView, OkPressReleaseOutsideAndClick) {
    QWidget* ok = view->widgetFor(form->Label1);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(view->isVisible());
    const QPoint inside = ok->rect().center();
    QTest::mousePress(ok, Qt::LeftButton, {}, inside);
    EXPECT_EQ(form->Bevel1.bevelOuter(), Bevel::Lowered);
    // The release outside the label still reaches it: the bevel rises, nothing closes.
    QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_EQ(form->Bevel1.bevelOuter(), Bevel::Raised);
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(view->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(form->visible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(h.reports.empty());
}

TEST_F(AboutView, TheBackgroundIsStretchedOverTheWholeWindow) {
    // cmyk.jpg is 33 × 21, red at the top and green at the bottom.
    const QImage shot = view->grab().toImage();
    ASSERT_GE(shot.width(), 420);
    const QRgb topLeft = shot.pixel(2, 2);
    // On a 420 × 240 window this is two pixels in from the last one (419,239), mirroring 2,2; an
    // unstretched 33 × 21 picture at the top left would not reach it.
    const QRgb bottomRight = shot.pixel(417, 237);
    EXPECT_GT(qRed(topLeft), 180) << std::hex << topLeft;
    EXPECT_GT(qGreen(bottomRight), 180) << std::hex << bottomRight;
    // The cast gives null for a missing widget and for one that is no QLabel, so the next check
    // covers both.
    auto* title = qobject_cast<QLabel*>(view->widgetFor(form->Titles[2]));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->alignment().testFlag(Qt::AlignHCenter));
}

}  // namespace
}  // namespace zeadc::test
