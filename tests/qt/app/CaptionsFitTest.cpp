#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "platform/Conversions.h"
#include "qt/App.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

// Every caption of every window fits its control with the fonts the dependency script
// installs, measured with the real font metrics of the faces that stand in for the
// designer's MS Sans Serif and Courier New.
class CaptionsFit : public test::QtAppTest {
  protected:
};

struct Caption {
    QString text;
    int needed;
    int room;
};

// What a caption needs and has, for the kinds of control that carry one.
std::optional<Caption> captionOf(QWidget* w) {
    const QFontMetrics fm(w->font());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            return std::nullopt;
        return Caption{label->text(), fm.horizontalAdvance(label->text()),
                       label->contentsRect().width()};
    }
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->text().isEmpty()
                   ? std::nullopt
                   : std::optional(Caption{box->text(), box->sizeHint().width(), box->width()});
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        return radio->text().isEmpty()
                   ? std::nullopt
                   : std::optional(
                         Caption{radio->text(), radio->sizeHint().width(), radio->width()});
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty()) return std::nullopt;
        // The style's margins and frame around the text, without its preferred minimum width.
        QStyle* s = button->style();
        const int margins = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                            2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return Caption{button->text(), fm.horizontalAdvance(button->text()) + margins,
                       button->width()};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty()) return std::nullopt;
        // The title sits inside the frame with a few pixels on either side.
        return Caption{group->title(), fm.horizontalAdvance(group->title()) + 12, group->width()};
    }
    return std::nullopt;
}

TEST_F(CaptionsFit, TheDesignerFontsHaveMetricCompatibleStandIns) {
    const struct {
        const char* designed;
        const char* standIn;
    } faces[] = {{"MS Sans Serif", "Liberation Sans"}, {"Courier New", "Liberation Mono"}};
    int checked = 0;
    for (const auto& view : app->views()) {
        for (QWidget* w : view->findChildren<QWidget*>()) {
            for (const auto& face : faces) {
                if (!w->font().families().contains(face.designed)) continue;
                EXPECT_EQ(QFontInfo(w->font()).family(), face.standIn)
                    << "is fonts-liberation installed?";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(CaptionsFit, NoCaptionOfAnyWindowIsCutOff) {
    int captions = 0;
    for (const auto& view : app->views()) {
        // Hidden windows are laid out too, as they will be when shown.
        view->ensurePolished();
        for (QWidget* w : view->findChildren<QWidget*>()) {
            const auto caption = captionOf(w);
            if (!caption) continue;
            ++captions;
            EXPECT_LE(caption->needed, caption->room)
                << view->windowTitle().toStdString() << ": \"" << caption->text.toStdString()
                << "\" (" << w->metaObject()->className() << ") needs " << caption->needed
                << " px and has " << caption->room;
        }
    }
    EXPECT_GT(captions, 20);
}

}  // namespace
}  // namespace zeadc
