#pragma once

// The chart as a picture, for one save or print command, and the save's default name.

#include <string>

#include "platform/Clock.h"
#include "platform/Picture.h"

namespace zeadc {

// What the main window shows at the moment of the command.
struct ChartWindow {
    int outerWidth = 0;  // the main window with border, caption and menu
    int outerHeight = 0;
    int panelWidth = 0;  // the chart panel
    int panelHeight = 0;
};

// The snapshot is smaller than the window by the field panel and the frame around the chart.
inline constexpr int kSnapshotWidthLoss = 154;
inline constexpr int kSnapshotHeightLoss = 129;

// The main window as the snapshot's size rule measures it. The rule was made for the
// classic window metrics, under which the outer size less 154 × 129 is the chart panel
// exactly; frames, menu and status bars here are other sizes, which cut the chart's bottom
// off. So the outer size is the classic one around the panel, and the whole chart is saved.
ChartWindow chartWindowAround(int panelWidth, int panelHeight);

// The snapshot's size for a window; never below 1 × 1.
int snapshotWidth(const ChartWindow& w);
int snapshotHeight(const ChartWindow& w);

// The chart panel's pixels from the chart picture's top left corner, cut off where the
// snapshot is smaller than the panel and white where it is larger.
Picture makeChartSnapshot(const PixelSource& chart, const ChartWindow& window);

// "mm.dd.yy_hh.mm.ss.bmp": month first, every dot literal, so the name holds no colon.
std::string defaultPictureName(const DateTime& now);

}  // namespace zeadc
