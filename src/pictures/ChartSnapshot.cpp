/*
 * Copies the visible part of the chart onto a white picture whose size follows from the window's
 * outer size, and builds a default file name from the time.
 */
#include "pictures/ChartSnapshot.h"

#include <algorithm>

namespace zeadc {

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
}

// Adds what snapshotWidth and snapshotHeight subtract: a panel 800 wide gives 954 outside and a
// snapshot of 800 again.
ChartWindow chartWindowAround(int panelWidth, int panelHeight) {
    return ChartWindow{panelWidth + kSnapshotWidthLoss, panelHeight + kSnapshotHeightLoss,
                       panelWidth, panelHeight};
}

int snapshotWidth(const ChartWindow& w) {
    return std::max(1, w.outerWidth - kSnapshotWidthLoss);
}

int snapshotHeight(const ChartWindow& w) {
    return std::max(1, w.outerHeight - kSnapshotHeightLoss);
}

Picture makeChartSnapshot(const PixelSource& chart, const ChartWindow& window) {
    Picture snapshot(snapshotWidth(window), snapshotHeight(window), kWhite);
    // What is on screen: the panel's area of the chart picture, as far as both reach.
    const int w = std::min({snapshot.width, window.panelWidth, chart.width()});
    const int h = std::min({snapshot.height, window.panelHeight, chart.height()});
    if (w <= 0 || h <= 0) return snapshot;
    const Picture shown = chart.copyPixels(Rect{0, 0, w, h});
    // Copied row by row because the rows may differ in length: w pixels in the source,
    // snapshot.width in the target.
    for (int y = 0; y < h; ++y)
        std::copy_n(shown.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                    snapshot.pixels.begin() + static_cast<std::ptrdiff_t>(y) * snapshot.width);
    return snapshot;
}

std::string defaultPictureName(const DateTime& now) {
    // Minutes are written nn, since mm stands for the month.
    return formatDateTime("mm.dd.yy", now) + "_" + formatDateTime("hh.nn.ss", now) + ".bmp";
}

}  // namespace zeadc
