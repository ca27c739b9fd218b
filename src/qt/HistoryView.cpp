/*
 * Shows one day's recorded rows as a chart that can be zoomed and dragged, beside a list of day
 * files and above a readout and the export buttons. The form holds the state: the shown span, the
 * switches, the open file and the job under way. Widgets change the form and then repaint from it,
 * so nothing here keeps a second copy of the span. File, export, picture and polling work goes
 * through run() to the dispatcher, and a timer picks up the progress of jobs. The window follows
 * the form's visibility through syncForm, and closing it hides the form.
 */
#include "qt/HistoryView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "platform/Conversions.h"

namespace zeadc {

namespace {

constexpr int kPollMs = 200;
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 8;
constexpr int kBottomMargin = 26;
constexpr int kLane = 14;
constexpr int kLaneLabel = 28;
// A drag shorter than this is a click.
constexpr int kLeastDrag = 4;
// The gap between the chart's frame and the strip of event marks.
constexpr int kMarksGap = 2;
// An event is read out while the cursor is at most this many pixels from its mark.
constexpr int kEventReach = 5;

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

QColor qColour(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

// A step of the time axis at least `least` seconds wide that reads well on a clock.
double timeStep(double least) {
    // Must stay in ascending order, since the first step that is wide enough is taken: 360 seconds
    // gives 600. Anything above a day falls back to one day.
    static constexpr double steps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05,  0.1,   0.2,   0.5,
                                       1,     2,     5,     10,   15,   30,    60,    120,   300,
                                       600,   900,   1800,  3600, 7200, 10800, 21600, 43200, 86400};
    for (double s : steps)
        if (s >= least) return s;
    return 86400;
}

double valueStep(double least) {
    // The power of ten at or below `least` is scaled by 1, 2, 5 or 10. For 0.3 the power is 0.1,
    // and 0.1 and 0.2 are too small, so the step is 0.5. `least` must be above zero for the
    // logarithm.
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= least) return m * power;
    return 10 * power;
}

QString clockLabel(double t, double step) {
    const auto whole = static_cast<long>(std::floor(t + 1e-9));
    QString s = QString::asprintf("%02ld:%02ld", whole / 3600, whole / 60 % 60);
    // Seconds appear only when the step is finer than a minute: 3661 reads 01:01 at a step of 300
    // and 01:01:01 at a step of 10.
    if (step < 60) s += QString::asprintf(":%02ld", whole % 60);
    if (step < 1) {
        const int digits = step >= 0.1 ? 1 : step >= 0.01 ? 2 : 3;
        const double fraction = t - static_cast<double>(whole);
        QString f = QString::number(fraction, 'f', digits).mid(1);
        f.replace('.', QChar(decimalSeparator()));
        s += f;
    }
    return s;
}

QString valueLabel(double v, double step) {
    // As many decimals as the step needs: 0.5 has a logarithm of about -0.3, floored to -1, so one
    // digit; 20 would give -1 and is held at 0. The small addend keeps a logarithm that rounds to
    // just under -2 from asking for a third digit.
    const int digits = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    QString s = QString::number(v, 'f', digits);
    s.replace('.', QChar(decimalSeparator()));
    return s;
}

}  // namespace

HistoryChart::HistoryChart(TFormHistory& form, QWidget* parent) : QWidget(parent), form_(form) {
    // Without tracking, Qt sends moves only while a button is held, and the cursor line and
    // readout would not follow a free mouse.
    setMouseTracking(true);
    setMinimumSize(400, 240);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QString::fromUtf8(
        "Колесо — крупнее/мельче, левая кнопка — сдвиг, правая кнопка или Shift — "
        "выбрать участок, двойной щелчок — весь день"));
}

// A height of zero takes the lanes out of the layout: plotRect, paintEvent and drawAxes all derive
// the room for them from this value.
int HistoryChart::laneHeight() const {
    return form_.outputsShown() ? kLane : 0;
}

int HistoryChart::marksHeight() const {
    return form_.eventsShown() ? kMarksGap + kMarkStripHeight : 0;
}

QRect HistoryChart::plotRect() const {
    // The lanes belong to the plot, below the values, while the marks strip lies outside it. Room
    // for values is held at one pixel or more and so is the width, because timeAt, eventReach and
    // the pan divide by the width. A widget 400 high without lanes and marks leaves 400 - 8 - 26 =
    // 366.
    const int lanes = kHistoryOutputs * laneHeight();
    return QRect(
        kLeftMargin, kTopMargin, std::max(1, width() - kLeftMargin - kRightMargin),
        std::max(1, height() - kTopMargin - kBottomMargin - lanes - marksHeight()) + lanes);
}

QRect HistoryChart::marksRect() const {
    if (!form_.eventsShown()) return {};
    const QRect plot = plotRect();
    // QRect::bottom() is the last row inside the rectangle, so the strip starts one row further
    // plus the gap, which also leaves room for the frame drawn around the plot.
    return QRect(plot.left(), plot.bottom() + 1 + kMarksGap, plot.width(), kMarkStripHeight);
}

double HistoryChart::eventReach() const {
    // Turns the reach in pixels into seconds at the current zoom: with an hour across 900 pixels
    // it is 5 * 3600 / 900 = 20 seconds.
    return kEventReach * (form_.to() - form_.from()) / plotRect().width();
}

double HistoryChart::timeAt(int x) const {
    // Counterpart of xOf. With an hour from 0 across 900 pixels starting at x = 64, x = 514 is 450
    // pixels in and gives 1800 seconds. An x outside the plot is not clamped and gives a time
    // outside the span.
    const QRect r = plotRect();
    return form_.from() + (x - r.left()) * (form_.to() - form_.from()) / r.width();
}

int HistoryChart::xOf(double t) const {
    // Rounds down to the pixel holding the time, also left of the plot, where a plain cast would
    // round toward zero. The span must not be empty, as it is the divisor.
    const QRect r = plotRect();
    return r.left() + static_cast<int>(
                          std::floor((t - form_.from()) / (form_.to() - form_.from()) * r.width()));
}

void HistoryChart::setCursorAt(std::optional<double> t) {
    // Besides moving the line, the update here is what repaints a pan or a range selection in
    // progress, since mouseMoveEvent ends with this call.
    cursor_ = t;
    update();
    if (onCursor) onCursor();
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = plotRect();
    const int lanes = kHistoryOutputs * laneHeight();
    // The view takes the height for values alone, then the height of one lane, so the picture
    // drawn from it fills the plot rectangle as plotRect laid it out.
    const ChartView view = form_.chartView(plot.width(), plot.height() - lanes, laneHeight());
    drawDay(form_.rows(), form_.day(), view, image_);
    // QImage only wraps this memory and copies nothing, so image_ must keep its pixels until
    // drawImage is done. The same holds for marks_ below.
    const QImage image(reinterpret_cast<const uchar*>(image_.pixels.data()), image_.width,
                       image_.height, image_.width * 4, QImage::Format_ARGB32);
    p.drawImage(plot.topLeft(), image);
    if (form_.eventsShown()) {
        drawEventMarks(form_.marks(), view, marks_);
        const QImage strip(reinterpret_cast<const uchar*>(marks_.pixels.data()), marks_.width,
                           marks_.height, marks_.width * 4, QImage::Format_ARGB32);
        p.drawImage(marksRect().topLeft(), strip);
    }
    drawAxes(p, plot, view);
    p.setPen(palette().windowText().color());
    // drawRect puts its right and bottom lines one pixel past the rectangle, so with the left and
    // top moved out by one the frame surrounds the plot without covering its pixels.
    p.drawRect(plot.adjusted(-1, -1, 0, 0));
    if (drag_ == Drag::Range) {
        // A selection may be dragged either way, and fillRect needs the left end first.
        const int a = std::min(dragStartX_, dragNowX_), b = std::max(dragStartX_, dragNowX_);
        p.fillRect(QRect(a, plot.top(), b - a, plot.height()), QColor(51, 153, 255, 60));
    }
    // The line stands at the time of the row found, not under the mouse itself. That row may lie
    // outside the shown span, hence the check of x before drawing.
    const auto near = cursor_ ? form_.rowNear(*cursor_) : std::nullopt;
    if (near) {
        const int x = xOf(form_.rows().time(*near));
        if (x >= plot.left() && x < plot.right()) {
            p.setPen(QPen(QColor(0, 0, 0, 160), 1, Qt::DashLine));
            p.drawLine(x, plot.top(), x, plot.bottom());
        }
    }
    // An empty day that is not yet complete gets no message, so the hint does not appear while
    // rows may still be arriving.
    if (form_.day().empty() && form_.day().complete()) {
        p.setPen(palette().windowText().color());
        p.drawText(plot, Qt::AlignCenter,
                   QString::fromUtf8(form_.openPath().empty() ? "Выберите день в списке слева"
                                                              : "В файле нет строк"));
    }
}

void HistoryChart::drawAxes(QPainter& p, const QRect& plot, const ChartView& view) {
    const QFontMetrics fm(font());
    p.setPen(palette().windowText().color());
    const QColor grid(0, 0, 0, 40);
    // Time: a label at least every 90 pixels.
    const double span = view.to - view.from;
    // With an hour across 900 pixels, 90 pixels are 360 seconds, so the step becomes 600 and the
    // labels stand 150 pixels apart.
    const double step = timeStep(span * 90 / plot.width());
    // Starts at the first multiple of the step inside the span, so labels fall on round clock
    // times and stay with the data while the chart is panned.
    for (double t = std::ceil(view.from / step) * step; t <= view.to; t += step) {
        const int x = xOf(t);
        p.setPen(grid);
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.setPen(palette().windowText().color());
        const QString label = clockLabel(t, step);
        p.drawText(x - fm.horizontalAdvance(label) / 2,
                   plot.bottom() + marksHeight() + fm.ascent() + 6, label);
    }
    // Values: a label at least every 40 pixels.
    const int valueHeight = view.valueHeight;
    // The same rule as for time, only along the height. The guard keeps a height of zero from
    // becoming a divisor.
    const double vstep = valueStep((view.top - view.bottom) * 40 / std::max(valueHeight, 1));
    for (double v = std::ceil(view.bottom / vstep) * vstep; v <= view.top; v += vstep) {
        // The top value falls on row 0 and the bottom value on row valueHeight - 1, so both ends
        // stay inside the value area and off the first lane.
        const int y =
            plot.top() + static_cast<int>(std::lround((view.top - v) / (view.top - view.bottom) *
                                                      (valueHeight - 1)));
        p.setPen(grid);
        p.drawLine(plot.left(), y, plot.right(), y);
        // The lowest label would stand beside the outputs' lanes.
        if (view.laneHeight > 0 && y > plot.top() + valueHeight - fm.height() / 2) continue;
        p.setPen(palette().windowText().color());
        const QString label = valueLabel(v, vstep);
        p.drawText(plot.left() - fm.horizontalAdvance(label) - 6, y + fm.ascent() / 2 - 1, label);
    }
    for (int k = 0; k < kHistoryOutputs && view.laneHeight > 0; ++k) {
        const int top = plot.top() + valueHeight + k * view.laneHeight;
        // The first line is darker because it also separates the values from the lanes.
        p.setPen(QColor(0, 0, 0, k == 0 ? 160 : 60));
        p.drawLine(plot.left(), top, plot.right(), top);
        p.setPen(palette().windowText().color());
        p.drawText(QRect(plot.left() - kLaneLabel - 4, top, kLaneLabel, view.laneHeight),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8("В%1").arg(k + 1));
    }
}

void HistoryChart::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a usual wheel and less for finer devices, which then zoom by
    // a fraction of a notch.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // A factor below 1 narrows the span: one notch forward leaves 0.8 of it, two leave 0.64, and
    // one backward widens it to 1.25. The time under the mouse is passed as the point to zoom
    // about.
    form_.zoom(std::pow(0.8, steps), timeAt(static_cast<int>(event->position().x())));
    update();
    if (onChanged) onChanged();
    event->accept();
}

void HistoryChart::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // All three positions start at the press, so neither the first pan step nor the first painted
    // selection uses a place left from an earlier drag.
    dragStartX_ = dragLastX_ = dragNowX_ = x;
    // Shift with the left button must be tested before the plain left button, or it would pan.
    if (event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)))
        drag_ = Drag::Range;
    else if (event->button() == Qt::LeftButton)
        drag_ = Drag::Pan;
    if (drag_ == Drag::Pan) setCursor(Qt::ClosedHandCursor);
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    dragNowX_ = x;
    if (drag_ == Drag::Pan) {
        const double perPixel = (form_.to() - form_.from()) / plotRect().width();
        // Moves by the distance since the last event, not since the press, because earlier moves
        // are already in the form's span. The sign makes the picture follow the hand: 10 pixels to
        // the right at 4 seconds a pixel shift the span 40 seconds earlier.
        form_.pan(-(x - dragLastX_) * perPixel);
        dragLastX_ = x;
        if (onChanged) onChanged();
    }
    // Taken after the pan, so the time under the mouse is read from the span as it now stands.
    setCursorAt(timeAt(x));
}

void HistoryChart::mouseReleaseEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // The least distance keeps a plain right click from zooming into a span of a few pixels. The
    // ends are passed in the order they were dragged, so the first may be the later one.
    if (drag_ == Drag::Range && std::abs(x - dragStartX_) >= kLeastDrag) {
        form_.setSpan(timeAt(dragStartX_), timeAt(x));
        if (onChanged) onChanged();
    }
    drag_ = Drag::None;
    unsetCursor();
    update();
}

void HistoryChart::mouseDoubleClickEvent(QMouseEvent*) {
    form_.wholeDay();
    update();
    if (onChanged) onChanged();
}

void HistoryChart::leaveEvent(QEvent*) {
    // During a drag the cursor stays, as the selection or pan may run past the widget's edge.
    if (drag_ == Drag::None) setCursorAt(std::nullopt);
}

HistoryView::HistoryView(TFormHistory& form, EventDispatcher& dispatcher)
    : form_(form), dispatcher_(dispatcher) {
    setWindowTitle(text(form.caption()));
    auto* splitter = new QSplitter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(splitter);

    // Left: the day files.
    auto* left = new QWidget(splitter);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(new QLabel(QString::fromUtf8("Файлы детализации:"), left));
    files_ = new QListWidget(left);
    files_->setMinimumWidth(190);
    leftBox->addWidget(files_);
    auto* refresh = new QPushButton(QString::fromUtf8("Обновить список"), left);
    leftBox->addWidget(refresh);

    // Right: the switches, the chart, the readout, the work under way, the buttons.
    auto* right = new QWidget(splitter);
    auto* box = new QVBoxLayout(right);
    box->setContentsMargins(0, 0, 0, 0);
    auto* switches = new QHBoxLayout;
    auto* whole = new QPushButton(QString::fromUtf8("Весь день"), right);
    auto* in = new QPushButton(QString::fromUtf8("Крупнее"), right);
    auto* out = new QPushButton(QString::fromUtf8("Мельче"), right);
    switches->addWidget(whole);
    switches->addWidget(in);
    switches->addWidget(out);
    switches->addSpacing(12);
    for (int k = 0; k < 5; ++k) {
        channels_[static_cast<std::size_t>(k)] =
            new QCheckBox(QString::fromUtf8("Кан%1").arg(k + 1), right);
        // Set before toggled is connected further down, so taking over the form's state does not
        // call back into the form.
        channels_[static_cast<std::size_t>(k)]->setChecked(form.channelShown(k));
        channels_[static_cast<std::size_t>(k)]->setIconSize(QSize(12, 12));
        switches->addWidget(channels_[static_cast<std::size_t>(k)]);
    }
    formulas_ = new QCheckBox(QString::fromUtf8("Функции"), right);
    outputs_ = new QCheckBox(QString::fromUtf8("Выходы"), right);
    events_ = new QCheckBox(QString::fromUtf8("События"), right);
    events_->setChecked(form.eventsShown());
    events_->setToolTip(QString::fromUtf8(
        "События журнала под осью времени: красные — сигнализация, фиолетовые — выходы, "
        "оранжевые — связь, зелёные — старт и стоп, серые — прочие; залитый треугольник — "
        "начало, контур — окончание"));
    switches->addWidget(formulas_);
    switches->addWidget(outputs_);
    switches->addWidget(events_);
    switches->addStretch();
    box->addLayout(switches);

    chart_ = new HistoryChart(form, right);
    box->addWidget(chart_, 1);
    readout_ = new QLabel(right);
    readout_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readout_->setMinimumHeight(3 * readout_->fontMetrics().height() + 4);
    box->addWidget(readout_);

    auto* work = new QHBoxLayout;
    job_ = new QLabel(right);
    progress_ = new QProgressBar(right);
    progress_->setRange(0, 1000);
    cancel_ = new QPushButton(QString::fromUtf8("Отмена"), right);
    status_ = new QLabel(right);
    status_->setWordWrap(true);
    work->addWidget(job_);
    work->addWidget(progress_, 1);
    work->addWidget(cancel_);
    box->addLayout(work);
    box->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    auto* excel = new QPushButton(QString::fromUtf8("В CSV для Excel…"), right);
    auto* analysis = new QPushButton(QString::fromUtf8("В CSV для анализа…"), right);
    spanOnly_ = new QCheckBox(QString::fromUtf8("только показанный участок"), right);
    auto* save = new QPushButton(QString::fromUtf8("Сохранить рисунок…"), right);
    auto* print = new QPushButton(QString::fromUtf8("Печать…"), right);
    excel->setToolTip(QString::fromUtf8("Разделитель «;», десятичная запятая, UTF-8 с BOM"));
    analysis->setToolTip(QString::fromUtf8("Разделитель «,», десятичная точка, UTF-8"));
    buttons->addWidget(excel);
    buttons->addWidget(analysis);
    buttons->addWidget(spanOnly_);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(print);
    box->addLayout(buttons);
    splitter->setStretchFactor(1, 1);

    // The handlers below capture this by value, since the local is gone once the constructor
    // returns.
    auto changed = [this] { chart_->update(); };
    chart_->onChanged = changed;
    chart_->onCursor = [this] {
        const auto t = chart_->cursor();
        const auto r = t ? form_.readoutAt(*t) : std::nullopt;
        const auto event = t ? form_.eventAt(*t, chart_->eventReach()) : std::nullopt;
        // Without a row near the cursor an event may still be in reach and is then shown alone;
        // with neither, the readout is cleared.
        if (!r) {
            readout_->setText(event ? QString::fromUtf8("событие ") + text(*event) : QString());
            return;
        }
        QString line = text(r->time) + QString::fromUtf8("  запуск %1 ").arg(r->run);
        for (int k = 0; k < 5; ++k)
            line += QString::fromUtf8("  К%1 ").arg(k + 1) +
                    text(r->values[static_cast<std::size_t>(k)]);
        line += QString::fromUtf8("\nвыходы ");
        for (bool o : r->outputs) line += o ? '1' : '0';
        // The readout's values hold the five channels first and the five functions after them,
        // hence the offset of 5.
        for (int k = 0; k < 5; ++k)
            line += QString::fromUtf8("  Ф%1 ").arg(k + 1) +
                    text(r->values[static_cast<std::size_t>(5 + k)]);
        if (event) line += QString::fromUtf8("\nсобытие ") + text(*event);
        readout_->setText(line);
    };
    connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, and form_.files()[row] would then be
        // out of range.
        if (row < 0 || row >= static_cast<int>(form_.files().size())) return;
        // A copy rather than a reference, so the path stays valid whatever opening the file does
        // to the form's list.
        const std::string path = form_.files()[static_cast<std::size_t>(row)].path;
        if (path == form_.openPath()) return;
        run([&] { form_.openFile(path); });
        showProgress();
    });
    connect(refresh, &QPushButton::clicked, this, [this] {
        // The list widget is filled after the handler, when the form has its new files; filling it
        // also restores the mark on the open one.
        run([this] { form_.refreshFiles(); });
        fillFiles();
    });
    connect(whole, &QPushButton::clicked, this, [this, changed] {
        form_.wholeDay();
        changed();
    });
    connect(in, &QPushButton::clicked, this, [this, changed] {
        // Zooming by button has no mouse position to hold, so the middle of the span is kept. The
        // factor 0.5 halves the span and 2 doubles it.
        form_.zoom(0.5, (form_.from() + form_.to()) / 2);
        changed();
    });
    connect(out, &QPushButton::clicked, this, [this, changed] {
        form_.zoom(2, (form_.from() + form_.to()) / 2);
        changed();
    });
    for (int k = 0; k < 5; ++k)
        connect(channels_[static_cast<std::size_t>(k)], &QCheckBox::toggled, this,
                [this, k, changed](bool on) {
                    form_.showChannel(k, on);
                    changed();
                });
    connect(formulas_, &QCheckBox::toggled, this, [this, changed](bool on) {
        form_.showFormulas(on);
        changed();
    });
    connect(outputs_, &QCheckBox::toggled, this, [this, changed](bool on) {
        form_.showOutputs(on);
        changed();
    });
    connect(events_, &QCheckBox::toggled, this, [this, changed](bool on) {
        form_.showEvents(on);
        changed();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { form_.cancel(); });
    connect(excel, &QPushButton::clicked, this, [this] {
        run([this] { form_.exportCsv(CsvPreset::Excel, spanOnly_->isChecked()); });
        showProgress();
    });
    connect(analysis, &QPushButton::clicked, this, [this] {
        run([this] { form_.exportCsv(CsvPreset::Analysis, spanOnly_->isChecked()); });
        showProgress();
    });
    connect(save, &QPushButton::clicked, this,
            [this] { run([this] { form_.savePicture(chartPicture()); }); });
    connect(print, &QPushButton::clicked, this,
            [this] { run([this] { form_.printPicture(chartPicture()); }); });

    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, [this] { pollNow(); });
    poll_->start();

    resize(form.width(), form.height());
    move(form.left(), form.top());
    // Subscribed only after the widgets exist, because syncForm uses them. The direct call below
    // covers a form that was already visible before anyone was listening.
    watch_ = form.subscribe([this] { syncForm(); });
    showProgress();
    syncForm();
}

HistoryView::~HistoryView() = default;

void HistoryView::run(const std::function<void()>& handler) {
    dispatcher_.runEvent(handler);
}

void HistoryView::pollNow() {
    bool changed = false;
    // The result is written to a local by reference and read right after, so this relies on the
    // dispatcher running the handler before it returns.
    run([&] { changed = form_.poll(); });
    if (changed) {
        status_->setText(text(form_.status()));
        chart_->update();
        selectOpenFile();
    }
    // Done on every poll, changed or not, so the bar keeps moving and disappears once the job
    // ends.
    showProgress();
}

void HistoryView::showProgress() {
    const bool busy = form_.busy();
    job_->setVisible(busy);
    progress_->setVisible(busy);
    cancel_->setVisible(busy);
    if (!busy) return;
    job_->setText(text(form_.jobCaption()));
    // The form's progress is a share of one and the bar runs to 1000: 0.375 becomes 375.
    progress_->setValue(static_cast<int>(form_.progress() * 1000));
}

void HistoryView::fillFiles() {
    // Clearing and refilling change the current row, and without the block each change would reach
    // the handler that opens a file.
    const QSignalBlocker block(files_);
    files_->clear();
    for (const DayFileEntry& f : form_.files()) files_->addItem(text(f.label));
    selectOpenFile();
}

void HistoryView::selectOpenFile() {
    // A day not read (cancelled, or unreadable) gives the list back to the day shown.
    int current = -1;
    // Stays at -1, no selection, when the open path is not in the list, for instance because no
    // file is open.
    for (std::size_t i = 0; i < form_.files().size(); ++i)
        if (form_.files()[i].path == form_.openPath()) current = static_cast<int>(i);
    if (files_->currentRow() == current) return;
    const QSignalBlocker block(files_);
    files_->setCurrentRow(current);
}

void HistoryView::syncForm() {
    // Acts only when form and window disagree, so other notifications from the form neither
    // rebuild the list nor raise the window again.
    if (form_.visible() && !isVisible()) {
        // The switches in the colours of their lines.
        const ChartView view = form_.chartView(1, 1, 0);
        // The view was asked for with a size of one pixel because only its colours are used here.
        for (int k = 0; k < 5; ++k) {
            QPixmap swatch(12, 12);
            swatch.fill(qColour(view.colours[static_cast<std::size_t>(k)]));
            QPainter frame(&swatch);
            frame.setPen(Qt::black);
            // An outline of width 11 covers pixels 0 to 11, the whole edge of the 12 pixel swatch.
            frame.drawRect(0, 0, 11, 11);
            channels_[static_cast<std::size_t>(k)]->setIcon(QIcon(swatch));
        }
        fillFiles();
        show();
        raise();
        activateWindow();
    } else if (!form_.visible() && isVisible()) {
        hide();
    }
}

void HistoryView::closeEvent(QCloseEvent* event) {
    // The form has to learn of the closing: if it still counted as visible, the next syncForm
    // would find the window hidden and show it again.
    form_.hide();
    event->accept();
}

Picture HistoryView::chartPicture() const {
    // Grabbing renders the widget as painted, so axes, marks and a cursor line in view are part of
    // the picture. The conversion guarantees 32-bit pixels for the reads below.
    const QImage image = chart_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    Picture picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        // Sets alpha to full whatever the grab delivered and leaves the colour bits alone:
        // 0x00336699 becomes 0xFF336699.
        for (int x = 0; x < image.width(); ++x) picture.pixel(x, y) = line[x] | 0xFF000000u;
    }
    return picture;
}

}  // namespace zeadc
