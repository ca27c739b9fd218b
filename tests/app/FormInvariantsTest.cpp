// Layout rules every window of the program keeps, checked over every registered window
// instead of copying each window's coordinates into a test.

#include <map>
#include <set>
#include <string>
#include <utility>

#include "AppFixture.h"

namespace zeadc::test {
namespace {

bool overlap(const Bounds& a, const Bounds& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Controls placed by their own coordinates and visible.
bool placedByCoordinates(const Control& c) {
    return c.align() == Align::None && c.rightMargin() == 0 && c.visible();
}

// A parent aligned to an edge is sized by the view, and so may be what it holds.
bool inFixedParent(const Control& c) {
    return !c.parent() || c.parent()->align() == Align::None;
}

// Overlaps on purpose: the time ruler strip lies over the chart picture; the About
// window's OK label over its bevel.
const std::set<std::pair<std::string, std::string>> kIntendedOverlaps = {
    {"Form1/Image1", "Form1/Label6"},
    {"Form9/Bevel1", "Form9/Label1"},
};
// Pictures that other controls lie over: the view window's picture under its print
// button, the About window's background under all its texts.
const std::set<std::string> kPicturesUnderControls = {"Form4/Image1", "Form9/Image1"};

class FormInvariants : public AppFixture {};

TEST_F(FormInvariants, EveryWindowKeepsTheLayoutRules) {
    Project1& p = start();
    ASSERT_FALSE(p.windows().empty());
    for (Form* form : p.forms()) {
        SCOPED_TRACE(form->name());
        std::set<std::string> names;
        for (const Control* c : form->controls())
            EXPECT_TRUE(names.insert(c->name()).second) << "name used twice: " << c->name();

        // A window whose size is fixed shows exactly its limits.
        if (form->minWidth() > 0 && form->minWidth() == form->maxWidth()) {
            EXPECT_EQ(form->width(), form->minWidth());
            EXPECT_EQ(form->height(), form->maxHeight());
        }

        std::map<const Control*, std::vector<const Control*>> children;
        for (const Control* c : form->controls()) {
            children[c->parent()].push_back(c);
            if (!placedByCoordinates(*c) || !inFixedParent(*c)) continue;
            const Bounds& b = c->bounds();
            EXPECT_GE(b.left, 0) << c->name();
            EXPECT_GE(b.top, 0) << c->name();
            EXPECT_GT(b.width, 0) << c->name();
            EXPECT_GT(b.height, 0) << c->name();
            // Inside its parent when the parent has a size of its own.
            const Control* parent = c->parent();
            int w = form->minWidth() == form->maxWidth() ? form->width() : 0;
            int h = form->minHeight() == form->maxHeight() ? form->height() : 0;
            if (parent) {
                w = parent->align() == Align::None ? parent->bounds().width : 0;
                h = parent->align() == Align::None ? parent->bounds().height : 0;
            }
            if (w > 0) {
                EXPECT_LE(b.left + b.width, w) << c->name() << " sticks out";
            }
            if (h > 0) {
                EXPECT_LE(b.top + b.height, h) << c->name() << " sticks out";
            }
        }

        for (const auto& [parent, list] : children) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                for (std::size_t j = i + 1; j < list.size(); ++j) {
                    const Control& a = *list[i];
                    const Control& b = *list[j];
                    if (!placedByCoordinates(a) || !placedByCoordinates(b)) continue;
                    if (!overlap(a.bounds(), b.bounds())) continue;
                    auto key = std::make_pair(form->name() + "/" + a.name(),
                                              form->name() + "/" + b.name());
                    if (key.first > key.second) std::swap(key.first, key.second);
                    if (kPicturesUnderControls.count(key.first) ||
                        kPicturesUnderControls.count(key.second))
                        continue;
                    EXPECT_TRUE(kIntendedOverlaps.count(key))
                        << a.name() << " overlaps " << b.name();
                }
            }
        }
    }
}

}  // namespace
}  // namespace zeadc::test
