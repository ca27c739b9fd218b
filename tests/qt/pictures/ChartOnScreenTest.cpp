// The real program on a real X display (Xvfb): the bitmap saved from the chart holds
// exactly the pixels the chart panel shows on the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "app/Unit1.h"
#include "app/Unit9.h"
#include "pictures/Bitmap.h"
#include "pictures/ChartSnapshot.h"
#include "pictures/Unit4.h"
#include "platform/Conversions.h"
#include "qt/App.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {
namespace {

// Where to leave screenshots for a person to look at; unset: nowhere.
QString screenshotPath(const char* name) {
    const char* dir = std::getenv("ZEADC_SCREENSHOT_DIR");
    return dir ? QString::fromUtf8(dir) + "/" + name : QString();
}

class ChartOnScreen : public QtAppTest {
  protected:
    // The newest top-level window of that title; null when none is open.
    static QWidget* topLevel(const char* title) {
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QString::fromUtf8(title)) found = w;
        return found;
    }
};

TEST_F(ChartOnScreen, SavedBitmapHoldsThePixelsOfTheChartPanel) {
    FormView& main = app->mainView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TForm1& form = app->project().window<TForm1>();
    app->dispatcher().runEvent([&] { form.N23Click(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.tick().EmuPhase >= 3.0; }, test::kEventWaitMs));
    app->dispatcher().runEvent([&] { form.N3Click(); });

    const ChartWindow window = chartWindowAround(form.chartPanelWidth(), form.chartPanelHeight());
    saveBitmap("chart.bmp", makeChartSnapshot(app->canvas(), window));
    const QImage saved("chart.bmp");
    ASSERT_FALSE(saved.isNull());
    // The whole chart panel, not cut at the bottom by this window system's other frame sizes.
    ASSERT_EQ(saved.width(), form.chartPanelWidth());
    ASSERT_EQ(saved.height(), form.chartPanelHeight());

    QWidget* chart = main.widgetFor(form.Image1);
    ASSERT_NE(chart, nullptr);
    const QPoint origin = chart->mapToGlobal(QPoint(0, 0));
    const int w = saved.width();
    const int h = saved.height();
    const auto differing = [&] {
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, origin.x(), origin.y(), w, h)
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (screen.width() != w || screen.height() != h) return w * h;
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((saved.pixel(x, y) & 0xFFFFFF) != (screen.pixel(x, y) & 0xFFFFFF)) ++count;
        return count;
    };
    // The chart's last frame reaches the screen when the event loop gets to paint it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return differing() == 0; }, test::kEventWaitMs))
        << differing() << " of " << w * h << " pixels differ";

    if (const QString path = screenshotPath("zeadc-chart-saved.png"); !path.isEmpty()) {
        saved.save(path);
        main.grab().save(screenshotPath("zeadc-main.png"));
    }
}

TEST_F(ChartOnScreen, AboutAndViewWindowsOnScreen) {
    auto& commands = app->project();
    app->dispatcher().runEvent([&] { commands.command("N18Click")(); });
    TForm9& about = app->project().window<TForm9>();
    EXPECT_TRUE(about.visible());
    QWidget* aboutView = topLevel("Об авторах");
    ASSERT_NE(aboutView, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(aboutView));
    EXPECT_EQ(aboutView->width(), 420);
    EXPECT_EQ(aboutView->height(), 240);
    // The view window shows a picture put into it at the picture's size.
    TForm4& view = app->project().window<TForm4>();
    app->dispatcher().runEvent([&] {
        view.loadPicture(ZEADC_PICTURE_DATA "/metafile.wmf");
        view.show();
    });
    QWidget* viewWidget = topLevel("Просмотр");
    ASSERT_NE(viewWidget, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewWidget));
    EXPECT_EQ(viewWidget->width(), 96);
    if (const QString path = screenshotPath("zeadc-about.png"); !path.isEmpty()) {
        aboutView->grab().save(path);
        viewWidget->grab().save(screenshotPath("zeadc-view.png"));
    }
}

}  // namespace
}  // namespace zeadc::test
