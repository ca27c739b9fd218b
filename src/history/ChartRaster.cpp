#include "history/ChartRaster.h"

#include <algorithm>
#include <cmath>

namespace zeadc {

namespace {

constexpr std::int64_t kFar = std::int64_t{1} << 40;
// A series without a value in the rows next to the span is looked for this far back.
constexpr std::size_t kNeighbourSearch = 4096;

// The picture of the view's size in its background, its pixels' room kept from the last.
void clearTo(Picture& image, const ChartView& view) {
    image.width = view.width;
    image.height = view.height();
    image.pixels.assign(static_cast<std::size_t>(std::max(image.width, 0)) *
                            static_cast<std::size_t>(std::max(image.height, 0)),
                        view.background);
}

// The rows of one series reduced: every row of a run in pixel column x.
struct Piece {
    std::int64_t x;
    int run;
    double first, last, low, high;
};

// Where a series is drawn: its band of pixel rows and how values map into it.
struct Band {
    int top, bottom;  // inclusive
    double valueTop, valueBottom;
    bool steps;

    std::int64_t y(double v) const {
        const double span = valueTop - valueBottom;
        const double r = span == 0 ? 0.5 : (valueTop - v) / span;
        const double y = top + r * (bottom - top);
        return static_cast<std::int64_t>(std::llround(std::clamp(y, top - 1.0, bottom + 1.0)));
    }
};

Band bandOf(const ChartView& v, int k) {
    if (k < kHistoryValues) return {0, v.valueHeight - 1, v.top, v.bottom, false};
    const int lane = v.valueHeight + (k - kHistoryValues) * v.laneHeight;
    return {lane + 1, lane + v.laneHeight - 2, 1.0, 0.0, true};
}

class Painter {
  public:
    Painter(Picture& image, const Band& band, std::uint32_t colour)
        : image_(image), band_(band), colour_(colour) {}

    // The pixels from y0 to y1 in column x, clipped to the band and the picture.
    void span(std::int64_t x, std::int64_t y0, std::int64_t y1) {
        if (x < 0 || x >= image_.width) return;
        const std::int64_t lo = std::max<std::int64_t>(std::min(y0, y1), band_.top);
        const std::int64_t hi = std::min<std::int64_t>(std::max(y0, y1), band_.bottom);
        for (std::int64_t y = lo; y <= hi; ++y)
            image_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
                          static_cast<std::size_t>(x)] = colour_;
    }

    // A line: in each column, the rows it crosses from half a pixel before to half after.
    void line(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
        if (xa == xb) return span(xa, ya, yb);
        const std::int64_t from = std::max<std::int64_t>(xa, 0);
        const std::int64_t to = std::min<std::int64_t>(xb, image_.width - 1);
        for (std::int64_t x = from; x <= to; ++x)
            span(x, at(xa, ya, xb, yb, std::max(2 * x - 1, 2 * xa)),
                 at(xa, ya, xb, yb, std::min(2 * x + 1, 2 * xb)));
    }

    // A step: level at ya up to xb, then up or down to yb there.
    void step(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
        const std::int64_t from = std::max<std::int64_t>(xa, 0);
        const std::int64_t to = std::min<std::int64_t>(xb, image_.width - 1);
        for (std::int64_t x = from; x <= to; ++x) span(x, ya, ya);
        span(xb, ya, yb);
    }

    void piece(const Piece& p) { span(p.x, band_.y(p.low), band_.y(p.high)); }

    void join(const Piece& a, const Piece& b) {
        const std::int64_t ya = band_.y(a.last), yb = band_.y(b.first);
        if (band_.steps)
            step(a.x, ya, b.x, yb);
        else
            line(a.x, ya, b.x, yb);
    }

  private:
    // The row of the line at half-pixel u (in halves of a column), rounded half up.
    static std::int64_t at(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb,
                           std::int64_t u) {
        const std::int64_t num = (yb - ya) * (u - 2 * xa);
        const std::int64_t den = 2 * (xb - xa);
        // ya + num / den, rounded: floor((2 num + den) / (2 den)).
        const std::int64_t n2 = 2 * num + den, d2 = 2 * den;
        const std::int64_t q = n2 / d2 - ((n2 % d2 != 0) && ((n2 < 0) != (d2 < 0)));
        return ya + q;
    }

    Picture& image_;
    const Band& band_;
    std::uint32_t colour_;
};

void drawPieces(const std::vector<Piece>& pieces, Painter& painter) {
    const Piece* previous = nullptr;
    for (const Piece& p : pieces) {
        painter.piece(p);
        if (previous && previous->run == p.run) painter.join(*previous, p);
        previous = &p;
    }
}

// Rows [p, q) of one run in one column.
struct Group {
    std::int64_t x;
    int run;
    std::size_t p, q;
};

std::vector<Group> groupsOf(const DayHistory& rows, const ChartView& view, std::size_t begin,
                            std::size_t end) {
    std::vector<Group> groups;
    const auto& starts = rows.runStarts();
    std::size_t p = begin;
    while (p < end) {
        const std::int64_t x = view.column(rows.time(p));
        // The rows of column x: the column grows with time.
        std::size_t lo = p + 1, hi = end;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (view.column(rows.time(mid)) <= x)
                lo = mid + 1;
            else
                hi = mid;
        }
        const std::size_t q = lo;
        // Split where a run starts inside.
        auto s = std::upper_bound(starts.begin(), starts.end(), p);
        std::size_t from = p;
        for (; s != starts.end() && *s < q; ++s) {
            groups.push_back({x, rows.run(from), from, *s});
            from = *s;
        }
        groups.push_back({x, rows.run(from), from, q});
        p = q;
    }
    return groups;
}

// The series' values over rows [p, q), the blocks standing for the rows they hold.
bool reduce(const DayHistory& rows, int k, std::size_t p, std::size_t q, Piece& out) {
    std::size_t first = p;
    while (first < q && std::isnan(rows.value(first, k))) ++first;
    if (first == q) return false;
    std::size_t last = q - 1;
    while (std::isnan(rows.value(last, k))) --last;
    out.first = rows.value(first, k);
    out.last = rows.value(last, k);
    double lo = out.first, hi = out.first;
    constexpr std::size_t B = DayHistory::kBlockRows;
    const auto& blocks = rows.blocks();
    for (std::size_t i = first; i <= last;) {
        if (i % B == 0 && i + B <= last + 1) {
            const DayHistory::Summary& s = blocks[i / B];
            const auto kk = static_cast<std::size_t>(k);
            if (!std::isnan(s.low[kk])) {
                lo = std::min(lo, s.low[kk]);
                hi = std::max(hi, s.high[kk]);
            }
            i += B;
            continue;
        }
        const double v = rows.value(i, k);
        if (!std::isnan(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        ++i;
    }
    out.low = lo;
    out.high = hi;
    return true;
}

// The nearest row with a value of series k outside the span, in the run of row `from`.
std::optional<std::size_t> neighbour(const DayHistory& rows, int k, std::size_t from, bool back) {
    const int run = rows.run(from);
    for (std::size_t n = 0; n < kNeighbourSearch; ++n) {
        if (rows.run(from) != run) return std::nullopt;
        if (!std::isnan(rows.value(from, k))) return from;
        if (back ? from == 0 : from + 1 >= rows.size()) return std::nullopt;
        from = back ? from - 1 : from + 1;
    }
    return std::nullopt;
}

Piece rowPiece(const DayHistory& rows, const ChartView& view, int k, std::size_t i) {
    const double v = rows.value(i, k);
    return {view.column(rows.time(i)), rows.run(i), v, v, v, v};
}

// The seconds [a, b) that hold rows, with the nearest ones outside either side.
std::vector<int> secondsAround(const std::vector<DaySecond>& seconds, int a, int b) {
    std::vector<int> out;
    const int n = static_cast<int>(seconds.size());
    for (int s = std::min(a, n) - 1; s >= 0; --s)
        if (seconds[static_cast<std::size_t>(s)].rows > 0) {
            out.push_back(s);
            break;
        }
    for (int s = std::max(a, 0); s < std::min(b, n); ++s)
        if (seconds[static_cast<std::size_t>(s)].rows > 0) out.push_back(s);
    for (int s = std::max(b, 0); s < n; ++s)
        if (seconds[static_cast<std::size_t>(s)].rows > 0) {
            out.push_back(s);
            break;
        }
    return out;
}

}  // namespace

void drawSeconds(const std::vector<DaySecond>& seconds, const ChartView& view, Picture& image) {
    clearTo(image, view);
    if (seconds.empty() || !(view.to > view.from)) return;
    const std::vector<int> used = secondsAround(seconds, static_cast<int>(std::floor(view.from)),
                                                static_cast<int>(std::ceil(view.to)));
    std::vector<Piece> pieces;
    for (int k = 0; k < kHistorySeries; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (!view.shown[kk]) continue;
        if (k >= kHistoryValues && view.laneHeight < 3) continue;
        pieces.clear();
        for (int s : used) {
            const DaySecond& d = seconds[static_cast<std::size_t>(s)];
            if (std::isnan(d.first[kk])) continue;
            const std::int64_t x = view.column(s);
            if (!pieces.empty() && pieces.back().x == x && pieces.back().run == d.run) {
                Piece& p = pieces.back();
                p.last = d.last[kk];
                p.low = std::min<double>(p.low, d.low[kk]);
                p.high = std::max<double>(p.high, d.high[kk]);
                continue;
            }
            pieces.push_back({x, d.run, d.first[kk], d.last[kk], d.low[kk], d.high[kk]});
        }
        const Band band = bandOf(view, k);
        Painter painter(image, band, view.colours[kk]);
        drawPieces(pieces, painter);
    }
}

void drawDay(const DayHistory& rows, const DayHistory& day, const ChartView& view, Picture& image) {
    if (day.complete() || (view.from >= rows.coverFrom() && view.to <= rows.coverTo()))
        drawReduced(rows, view, image);
    else
        drawSeconds(day.seconds(), view, image);
}

std::int64_t ChartView::column(double t) const {
    const double x = std::floor((t - from) / (to - from) * width);
    return static_cast<std::int64_t>(std::clamp(x, -double(kFar), double(kFar)));
}

void drawReduced(const DayHistory& rows, const ChartView& view, Picture& image) {
    clearTo(image, view);
    if (rows.empty() || !(view.to > view.from)) return;
    // The rows in the span and one either side, whose lines come in from the edges.
    const std::size_t lo = rows.lowerBound(view.from), hi = rows.lowerBound(view.to);
    const std::size_t begin = lo > 0 ? lo - 1 : 0, end = std::min(rows.size(), hi + 1);
    const std::vector<Group> groups = groupsOf(rows, view, begin, end);
    std::vector<Piece> pieces;
    for (int k = 0; k < kHistorySeries; ++k) {
        if (!view.shown[static_cast<std::size_t>(k)]) continue;
        if (k >= kHistoryValues && view.laneHeight < 3) continue;
        pieces.clear();
        if (begin > 0 && std::isnan(rows.value(begin, k)))
            if (const auto n = neighbour(rows, k, begin, true))
                pieces.push_back(rowPiece(rows, view, k, *n));
        for (const Group& g : groups) {
            Piece p{g.x, g.run, 0, 0, 0, 0};
            if (reduce(rows, k, g.p, g.q, p)) pieces.push_back(p);
        }
        if (end < rows.size() && std::isnan(rows.value(end - 1, k)))
            if (const auto n = neighbour(rows, k, end - 1, false))
                pieces.push_back(rowPiece(rows, view, k, *n));
        const Band band = bandOf(view, k);
        Painter painter(image, band, view.colours[static_cast<std::size_t>(k)]);
        drawPieces(pieces, painter);
    }
}

void drawEveryRow(const DayHistory& rows, const ChartView& view, Picture& image) {
    clearTo(image, view);
    if (!(view.to > view.from)) return;
    std::vector<Piece> pieces;
    for (int k = 0; k < kHistorySeries; ++k) {
        if (!view.shown[static_cast<std::size_t>(k)]) continue;
        if (k >= kHistoryValues && view.laneHeight < 3) continue;
        pieces.clear();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!std::isnan(rows.value(i, k))) pieces.push_back(rowPiece(rows, view, k, i));
        const Band band = bandOf(view, k);
        Painter painter(image, band, view.colours[static_cast<std::size_t>(k)]);
        drawPieces(pieces, painter);
    }
}

}  // namespace zeadc
