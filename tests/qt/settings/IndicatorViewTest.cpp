#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <map>
#include <memory>

#include "app/Unit1.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "qt/App.h"
#include "qt/IndicatorView.h"
#include "qt/QtFonts.h"
#include "settings/Unit11.h"
#include "settings/Unit7.h"
#include "support/EventCounter.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

class IndicatorViews : public test::QtAppTest {
  protected:
    TForm11& form(int c) {
        TForm11* all[] = {&app->project().window<TForm11>(0), &app->project().window<TForm11>(1),
                          &app->project().window<TForm11>(2), &app->project().window<TForm11>(3),
                          &app->project().window<TForm11>(4)};
        return *all[c - 1];
    }
    IndicatorView& view(int c) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<IndicatorView*>(w); v && v->form().channel() == c) return *v;
        throw std::logic_error("no view");
    }
    // Shown at that place, its reading's paints and new sizes counted from before it shows.
    IndicatorView& shown(int c, int x, int y) {
        IndicatorView& v = view(c);
        readings_[&v] = std::make_unique<ReadingEvents>(v.reading());
        app->dispatcher().runEvent([&] {
            form(c).setPosition(x, y);
            form(c).show();
        });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
        return v;
    }
    int paintsOf(const IndicatorView& v) const { return readings_.at(&v)->paints.count(); }
    // A new size of the reading is what lays its window out anew.
    int layoutsOf(const IndicatorView& v) const { return readings_.at(&v)->sizes.count(); }
    // Docks the guest into the host; where it stands on the screen then.
    QPoint docked(IndicatorView& guest, IndicatorView& host) {
        guest.dockInto(host);
        QApplication::processEvents();
        return guest.mapToGlobal(QPoint(0, 0));
    }
    // Drags an indicator by its title strip to a point on the screen and lets go there.
    void dragTo(IndicatorView& v, const QPoint& global) {
        QWidget* strip = v.titleStrip();
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(6, 4));
        QTest::mouseMove(strip, QPoint(40, 4));
        QTest::mouseMove(strip, strip->mapFromGlobal(global));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->mapFromGlobal(global));
    }

  private:
    struct ReadingEvents {
        explicit ReadingEvents(QWidget* reading)
            : paints(reading, QEvent::Paint), sizes(reading, QEvent::Resize) {}
        test::EventCounter paints;
        test::EventCounter sizes;
    };
    std::map<const IndicatorView*, std::unique_ptr<ReadingEvents>> readings_;
};

TEST_F(IndicatorViews, FloatOnTopWithTheirCaptionSizedToTheReading) {
    IndicatorView& v = shown(3, 200, 500);
    EXPECT_TRUE(v.isWindow());
    EXPECT_TRUE(v.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(v.pos(), QPoint(200, 500));
    const QFontMetrics fm(v.reading()->font());
    EXPECT_EQ(v.reading()->width(), fm.horizontalAdvance("00,00"));
    EXPECT_EQ(v.reading()->font().pointSize(),
              indicatorFontSize(QGuiApplication::primaryScreen()->size().width()));
    // Clicking the toggle again hides it.
    app->dispatcher().runEvent([&] { app->project().window<TForm1>().IndicatorToggle[2].click(); });
    EXPECT_FALSE(v.isVisible());
}

TEST_F(IndicatorViews, AThousandNewTextsAreShownByOneLayoutAndOneRepaint) {
    IndicatorView& v = shown(1, 0, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsOf(v) > 0; }, test::kEventWaitMs));
    const int paints = paintsOf(v);
    const int layouts = layoutsOf(v);
    TForm11& f = form(1);
    for (int i = 0; i < 1000; ++i) f.showReading(i / 10.0, "В");
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsOf(v) > paints; }, test::kEventWaitMs));
    QApplication::processEvents();
    EXPECT_EQ(paintsOf(v), paints + 1);
    EXPECT_LE(layoutsOf(v), layouts + 1);
    const QFontMetrics fm(v.reading()->font());
    EXPECT_EQ(v.reading()->width(), fm.horizontalAdvance(QString::fromUtf8("99,90 В")));
}

TEST_F(IndicatorViews, AReadingThatReadsAsBeforeIsNotPaintedAgain) {
    IndicatorView& v = shown(2, 0, 400);
    TForm11& f = form(2);
    f.showReading(3.5, "В");
    ASSERT_TRUE(test::waitFor([&] { return paintsOf(v) > 0; }));
    test::keepRunning(150);  // the reading 03,50 В is shown by now
    const int paints = paintsOf(v);
    // Rewritten within the frame and back to what it shows.
    for (int i = 0; i < 100; ++i) f.showReading(i % 2 == 0 ? 3.25 : 3.5, "В");
    test::keepRunning(150);
    EXPECT_EQ(paintsOf(v), paints);
    f.showReading(3.25, "В");
    ASSERT_TRUE(test::waitFor([&] { return paintsOf(v) > paints; }));
}

// Only the glyphs that change are drawn again; what the screen shows is the whole reading
// as a fresh drawing of it shows it.
TEST_F(IndicatorViews, AChangedReadingShowsAsAFreshDrawingOfIt) {
    IndicatorView& v = shown(3, 0, 400);
    TForm11& f = form(3);
    int paints = paintsOf(v);
    Font large = f.Label1.font();
    large.size = 72;  // outlines, not the glyph cache
    for (double reading : {5.0, 5.01, 5.19, 6.19, -6.19, 16.25, 16.2, 18.88, 11.11, 99.99, 9.98,
                           0.0, 5.01, 5.19, 6.19, -6.19, 16.25, 16.2, 18.88, 11.11, 99.99, 9.98}) {
        if (reading == 0.0) app->dispatcher().runEvent([&] { f.Label1.setFont(large); });
        f.showReading(reading, "мВ");
        ASSERT_TRUE(test::waitFor([&] { return paintsOf(v) > paints; }));
        test::keepRunning(100);  // the reading's own paint, after any of the window's
        paints = paintsOf(v);
        QWidget* r = v.reading();
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(v.winId(), r->x(), r->y(), r->width(), r->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = r->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), fresh.size()) << reading;
        EXPECT_TRUE(shown == fresh) << reading;
    }
}

// The reading draws only the glyphs near what changed, glyph runs of its own: whole, it is
// pixel for pixel the text drawn in its rectangle as one piece of text is drawn.
TEST_F(IndicatorViews, AReadingIsDrawnAsItsTextDrawnWhole) {
    IndicatorView& v = shown(4, 0, 400);
    TForm11& f = form(4);
    int paints = paintsOf(v);
    const std::pair<double, const char*> readings[] = {
        {0.0, "В"},  {-0.5, "В"},  {12.34, "мВ"}, {56.78, "мВ"}, {-99.99, "мкА"},
        {1.11, "A"}, {47.47, "%"}, {88.08, ""},   {-7.77, "мВ"}};
    // Glyphs of up to 64 pixels come from the glyph cache, larger ones are filled outlines.
    Font large = f.Label1.font();
    large.size = 72;
    for (std::size_t i = 0; i < std::size(readings); ++i) {
        const auto& [reading, unit] = readings[i];
        if (i == std::size(readings) / 2)
            app->dispatcher().runEvent([&] { f.Label1.setFont(large); });
        f.showReading(reading, unit);
        ASSERT_TRUE(test::waitFor([&] { return paintsOf(v) > paints; }));
        test::keepRunning(100);
        paints = paintsOf(v);
        QWidget* r = v.reading();
        QImage whole(r->size(), QImage::Format_RGB32);
        {
            QPainter p(&whole);
            p.fillRect(whole.rect(), toQColor(f.color()));
            p.setFont(toQFont(f.Label1.font()));
            p.setPen(toQColor(f.Label1.fontColor()));
            p.drawText(whole.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(f.Label1.caption()));
        }
        const QImage drawn = r->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(drawn == whole) << f.Label1.caption();
    }
}

// A long unit or a huge reading is cut at the screen's right edge, "…" where it is cut: the
// window, floating or hosting another, ends within the screen with its close box on it,
// and where there is room again the whole reading comes back.
TEST_F(IndicatorViews, AReadingTooWideForTheScreenIsCutAtItsRightEdge) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto closeButton = [](IndicatorView& v) {
        QToolButton* b = v.titleStrip()->findChild<QToolButton*>();
        return QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    };
    const auto onScreen = [&](IndicatorView& v) {
        QApplication::processEvents();
        const QRect frame = v.window()->frameGeometry();
        return frame.right() <= screen.right() && screen.contains(closeButton(v));
    };
    IndicatorView& v = shown(5, screen.right() - 200, 400);
    IndicatorView& guest = shown(4, 0, 300);
    const QFontMetrics fm(v.reading()->font());
    struct Case {
        double reading;
        const char* unit;
    };
    // Each new reading shows at the next frame, whole or cut.
    const auto showReading = [&](int c, double reading, const char* unit) {
        app->dispatcher().runEvent([&] { form(c).showReading(reading, unit); });
        const QString whole = QString::fromStdString(form(c).Label1.caption());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString t = view(c).shownText();
                return t == whole || (t.endsWith(u'…') && whole.startsWith(t.chopped(1)));
            },
            test::kEventWaitMs));
        QApplication::processEvents();
    };
    for (const Case& c : {Case{123456.789, "миллиампер на квадратный сантиметр"}, Case{1e300, "В"},
                          Case{-1e15, "кПа"}}) {
        showReading(5, c.reading, c.unit);
        SCOPED_TRACE(form(5).Label1.caption());
        const QString whole = QString::fromStdString(form(5).Label1.caption());
        ASSERT_GT(fm.horizontalAdvance(whole), 200);
        EXPECT_TRUE(onScreen(v)) << v.frameGeometry().right() << " beyond " << screen.right();
        EXPECT_TRUE(v.shownText().endsWith(u'…')) << v.shownText().toStdString();
        EXPECT_LT(v.reading()->width(), fm.horizontalAdvance(whole));

        // Docked into another near the edge, the host ends within the screen too.
        showReading(4, c.reading, c.unit);
        guest.dockInto(v);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(guest); }, test::kEventWaitMs))
            << v.frameGeometry().right() << " beyond " << screen.right();
        guest.floatAt(QPoint(0, 300));
    }
    // Shown for the first time with a huge reading already there, it is laid out for the
    // place it is shown at, not for where it stood hidden.
    app->dispatcher().runEvent([&] { form(2).showReading(1e30, "В"); });
    test::keepRunning(100);
    IndicatorView& late = shown(2, screen.right() - 200, 200);
    QApplication::processEvents();
    EXPECT_TRUE(late.shownText().endsWith(u'…')) << late.shownText().toStdString();
    EXPECT_TRUE(onScreen(late)) << late.frameGeometry().right() << " beyond " << screen.right();

    // With room enough, the reading shows whole again.
    showReading(5, 123456.789, "мА");
    const QString whole = QString::fromStdString(form(5).Label1.caption());
    ASSERT_LT(fm.horizontalAdvance(whole) + 20, screen.width());
    v.floatAt(screen.topLeft() + QPoint(0, 400));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.reading()->width() == fm.horizontalAdvance(whole); },
                                test::kEventWaitMs));
}

TEST_F(IndicatorViews, DragOntoAnotherDocksAndDragOutFloatsAgain) {
    IndicatorView& host = shown(1, 100, 400);
    IndicatorView& guest = shown(2, 700, 400);
    const int hostHeight = host.height();
    dragTo(guest, host.frameGeometry().center());
    ASSERT_EQ(guest.host(), &host);
    EXPECT_FALSE(guest.isWindow());
    EXPECT_TRUE(guest.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.height() > hostHeight; }, test::kEventWaitMs));
    EXPECT_EQ(host.guests(), std::vector<IndicatorView*>{&guest});

    // Nothing docks into its own guest.
    guest.dockInto(host);
    host.dockInto(guest);
    EXPECT_TRUE(host.isWindow());

    // Out of the host by its strip: it floats where it was let go.
    const QPoint away(900, 700);
    QWidget* strip = guest.titleStrip();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(6, 4));
    QTest::mouseMove(strip, QPoint(40, 4));
    QTest::mouseMove(strip, strip->mapFromGlobal(away));
    const QPoint grip = strip->mapTo(&guest, QPoint(6, 4));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->mapFromGlobal(away));
    EXPECT_EQ(guest.host(), nullptr);
    EXPECT_TRUE(guest.isWindow());
    EXPECT_TRUE(guest.isVisible());
    EXPECT_EQ(guest.pos(), away - grip);
    EXPECT_EQ(form(2).left(), guest.x());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.height() == hostHeight; }, test::kEventWaitMs))
        << host.height();
}

TEST_F(IndicatorViews, HidingAHostLeavesItsGuestsFloatingWhereTheyAre) {
    IndicatorView& host = shown(4, 100, 400);
    IndicatorView& guest = shown(5, 700, 400);
    const QPoint where = docked(guest, host);
    app->dispatcher().runEvent([&] { form(4).hide(); });
    EXPECT_FALSE(host.isVisible());
    EXPECT_TRUE(guest.isWindow());
    EXPECT_TRUE(guest.isVisible());
    EXPECT_EQ(guest.pos(), where);

    // A hidden guest stays hidden in its host and comes back there.
    app->dispatcher().runEvent([&] { form(4).show(); });
    guest.dockInto(host);
    app->dispatcher().runEvent([&] { form(5).hide(); });
    EXPECT_FALSE(guest.isVisible());
    app->dispatcher().runEvent([&] { form(5).show(); });
    EXPECT_EQ(guest.host(), &host);
    EXPECT_TRUE(guest.isVisible());
}

// The strip's own button hides the window as the toggle does; a double click on a docked
// one's strip floats it a little below and right of where it stood.
TEST_F(IndicatorViews, TheStripsButtonHidesAndItsDoubleClickFloats) {
    IndicatorView& host = shown(1, 100, 400);
    IndicatorView& guest = shown(2, 700, 400);
    const QPoint where = docked(guest, host);
    QTest::mouseDClick(guest.titleStrip(), Qt::LeftButton, {}, QPoint(6, 4));
    EXPECT_EQ(guest.host(), nullptr);
    EXPECT_TRUE(guest.isWindow());
    EXPECT_EQ(guest.pos(), where + QPoint(16, 16));
    EXPECT_EQ(form(2).left(), guest.x());

    auto* button = guest.titleStrip()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(form(2).visible());
    EXPECT_FALSE(guest.isVisible());
}

TEST_F(IndicatorViews, TheCloseBoxHidesTheWindowAsTheToggleDoes) {
    IndicatorView& v = shown(2, 10, 400);
    v.close();
    EXPECT_FALSE(form(2).visible());
    EXPECT_FALSE(v.isVisible());
}

// The close box writes the settings; a write that fails leaves the window open.
TEST_F(IndicatorViews, TheReadingsWindowsCloseBoxSavesOrStaysOpen) {
    app->dispatcher().runEvent([&] { app->project().window<TForm7>().show(); });
    FormView* readings = viewOf(app->project().window<TForm7>());
    ASSERT_NE(readings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(readings));
    // As the window system sends it when the operator clicks the close box.
    auto closeBox = [&] {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(readings, &close);
        return close.isAccepted();
    };
    std::filesystem::create_directory(kSettingsFileName);
    EXPECT_FALSE(closeBox());
    EXPECT_TRUE(readings->isVisible());
    EXPECT_TRUE(app->project().window<TForm7>().visible());
    ASSERT_EQ(app->boxes().openTexts().size(), 1u);

    std::filesystem::remove(kSettingsFileName);
    EXPECT_TRUE(closeBox());
    EXPECT_FALSE(readings->isVisible());
    EXPECT_FALSE(app->project().window<TForm7>().visible());
    EXPECT_TRUE(fileExists(kSettingsFileName));

    // The program's end closes every window, which is no operator's close: the readings
    // window writes nothing for it.
    std::filesystem::remove(kSettingsFileName);
    app->dispatcher().runEvent([&] { app->project().window<TForm7>().show(); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(readings));
    EXPECT_TRUE(readings->close());
    EXPECT_FALSE(fileExists(kSettingsFileName));
}

}  // namespace
}  // namespace zeadc
