// The colours window on the real front end: each colour chosen in the standard colour
// dialog as an operator would, then "ОК" redraws the chart dark with bright traces; and the
// detail-rate window's captions in the grid colour, read back from their pixels.
// With ZEADC_SCREENSHOT set to a file name, the main window is saved there as well.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <limits>

#include "app/Unit1.h"
#include "detail_log/UnitDet.h"
#include "platform/Conversions.h"
#include "qt/App.h"
#include "qt/QtFonts.h"
#include "settings/Unit5.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

class ColoursOnScreen : public test::QtAppTest {
  protected:
    // Presses the button on screen and answers the colour dialog it opens.
    void chooseColour(FormView& view, Button& button, const QColor& colour) {
        QTimer::singleShot(0, [colour] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(colour);
            dialog->accept();
        });
        qobject_cast<QAbstractButton*>(view.widgetFor(button))->click();
    }
    // Pixels of the colour in the least coloured of the detail-rate window's captions.
    int leastInACaption(const QColor& colour) {
        FormView* view = viewOf(app->project().window<TFormDet>());
        int least = std::numeric_limits<int>::max();
        for (RadioButton& b : app->project().window<TFormDet>().RadioButtons) {
            const QImage caption = view->widgetFor(b)->grab().toImage();
            int n = 0;
            for (int y = 0; y < caption.height(); ++y)
                for (int x = 0; x < caption.width(); ++x) n += caption.pixel(x, y) == colour.rgb();
            least = std::min(least, n);
        }
        return least;
    }
};

// The eight rate captions are in the grid colour on the background colour from the start,
// and follow a new grid colour chosen in the colours window at once.
TEST_F(ColoursOnScreen, TheDetailRateCaptionsShowTheGridColour) {
    Project1& p = app->project();
    app->dispatcher().runEvent(p.command("N38Click"));
    ASSERT_TRUE(viewOf(p.window<TFormDet>())->isVisible());
    const QColor grid = toQColor(p.state.GridColor);
    EXPECT_GT(leastInACaption(grid), 20);

    app->dispatcher().runEvent(p.command("N22Click"));
    chooseColour(*viewOf(p.window<TForm5>()), p.window<TForm5>().SpeedButtons[6],
                 QColor(200, 40, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return leastInACaption(QColor(200, 40, 40)) > 20; },
                                test::kEventWaitMs));
    EXPECT_EQ(leastInACaption(grid), 0);
    chooseColour(*viewOf(p.window<TForm5>()), p.window<TForm5>().SpeedButtons[5],
                 QColor(30, 60, 30));
    // The background fills most of each caption's box.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leastInACaption(QColor(30, 60, 30)) > 228 * 18 / 2; },
                                test::kEventWaitMs));
    // For a person to look at, only when asked.
    if (const char* folder = std::getenv("ZEADC_SCREENSHOT_DIR"))
        viewOf(p.window<TFormDet>())
            ->grab()
            .save(QString::fromLocal8Bit(folder) + "/zeadc-detail-rate.png");
}

TEST_F(ColoursOnScreen, ADarkBackgroundAndBrightTracesAfterOk) {
    Project1& p = app->project();
    TForm5& colours = p.window<TForm5>();
    app->dispatcher().runEvent(p.command("N22Click"));
    FormView* view = viewOf(colours);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());

    const QColor traces[] = {QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 64, 255),
                             QColor(64, 255, 64), QColor(255, 160, 64)};
    for (int c = 0; c < 5; ++c)
        chooseColour(*view, colours.SpeedButtons[static_cast<std::size_t>(c)], traces[c]);
    chooseColour(*view, colours.SpeedButtons[5], QColor(16, 16, 40));   // background
    chooseColour(*view, colours.SpeedButtons[6], QColor(90, 90, 140));  // grid
    EXPECT_EQ(p.state.BackColor, rgb(16, 16, 40));
    EXPECT_EQ(p.state.ChannelColor[1], rgb(0, 255, 255));
    // The dialog opened with the colour last chosen in it.
    EXPECT_EQ(colours.ColorDialog1.color(), rgb(90, 90, 140));

    for (int i = 0; i < 3; ++i)
        app->dispatcher().runEvent([&] { colours.UpDowns[0].setPosition(i + 1); });
    qobject_cast<QAbstractButton*>(view->widgetFor(colours.Button1))->click();
    EXPECT_FALSE(view->isVisible());

    app->dispatcher().runEvent([&] { p.window<TForm1>().N23Click(); });
    for (int i = 0; i < 400; ++i)
        app->dispatcher().runTimer([&] { p.window<TForm1>().Timer2.expire(); });
    app->dispatcher().runEvent([&] { p.window<TForm1>().N3Click(); });
    QApplication::processEvents();

    const QImage chart = app->canvas().image();
    const int w = p.window<TForm1>().chartPanelWidth();
    const int h = p.window<TForm1>().chartPanelHeight();
    int background = 0;
    std::array<int, 5> traced{};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb px = chart.pixel(x, y);
            if (px == qRgb(16, 16, 40)) ++background;
            for (int c = 0; c < 5; ++c)
                if (px == traces[c].rgb()) ++traced[static_cast<std::size_t>(c)];
        }
    EXPECT_GT(background, w * h / 2);
    for (int c = 0; c < 5; ++c) EXPECT_GT(traced[static_cast<std::size_t>(c)], 100) << c;

    if (const char* file = std::getenv("ZEADC_SCREENSHOT")) {
        FormView& main = app->mainView();
        // On a real display the picture shows once the window is exposed and repainted.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        QTest::qWait(300);
        const QRect r = main.frameGeometry();
        QPixmap shot = QGuiApplication::platformName() == "offscreen"
                           ? main.grab()
                           : main.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(file)));
    }
}

}  // namespace
}  // namespace zeadc
