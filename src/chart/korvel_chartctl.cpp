/*
 * Builds and runs a chart panel: a plot canvas with scale labels, run and stop buttons, span
 * options, cycle and Y-scale up-downs, a paged legend of PV/SV texts, and a hidden selection panel
 * with one PV and one SV button per slot. State is shared with the rest of the program through
 * env_.state, while ScaleSet turns the control texts into the grid, the chart time and the scale
 * members. Each tick of timChart hands these, the caption caches and the selection sel_ to
 * plot_.tick, which yields strokes for the canvas. Setting changes go to the chart files through
 * saveRecords or updateChartFile, and chartFilesWritten reports failures. Properties are set by
 * name, announced through propertyChanged, and read from or written to a PropertyBag.
 */
#include "korvel_chartctl.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QtDebug>

#include "chart_widgets.h"
#include "ole_color.h"
#include "preferences.h"
#include "property_bag.h"
#include "setting3_disp.h"
#include "string_table.h"
#include "ui_seam.h"

namespace qvx {

using chart::Side;

namespace {

// Layout in pixels (the design's twips divided by 15).
constexpr int kPlotLeft = 48;
constexpr int kPlotTop = 8;
constexpr int kRightColumn = 736;  // right of the selection panel
constexpr int kLegendTop = 292;
constexpr int kLegendColumn = 190;  // 2850 twips
constexpr int kLegendRow = 18;      // 270 twips
constexpr int kPanelLeft = 50;      // 750 twips
constexpr int kPanelTop = 32;       // 480 twips

// Turns a signed slot or channel number into the unsigned index the array members take.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction

Korvel_ChartCtl::Korvel_ChartCtl(ChartEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
    // Q_ASSERT checks only in debug builds. Later code dereferences state, strings and ui without
    // testing them, while channelName and statusText are optional and are tested before each use.
    Q_ASSERT(env_.state && env_.strings && env_.ui);
    setObjectName(QStringLiteral("Korvel_ChartCtl"));
    // The colour caches start at the button face and at 0. setButtonBack and setLegendFore skip
    // any value equal to the cached one, so a first call with those values leaves the palette
    // untouched.
    devBack_.fill(chart::kButtonFace);
    dev1Back_.fill(chart::kButtonFace);
    pvFore_.fill(0);
    svFore_.fill(0);

    // buildPanel runs last, so the selection group box is created after the plot and the legend
    // and, as a later sibling, stacks above them where it overlaps them.
    buildPlot();
    buildScaleControls();
    buildLegend();
    buildPanel();

    // The interval starts at 1000 ms and the timer stays stopped. applyTimer later sets the
    // interval from ChartTimeValue and starts the timer only while recording.
    timChart = new QTimer(this);
    timChart->setObjectName(QStringLiteral("timChart"));
    timChart->setTimerType(Qt::PreciseTimer);
    timChart->setInterval(1000);
    connect(timChart, &QTimer::timeout, this, &Korvel_ChartCtl::timChart_Timer);

    // The window's stored state holds none of the chart's keys.
    UserControl_ReadProperties(PropertyBag{});
}

Korvel_ChartCtl::~Korvel_ChartCtl() = default;

// The width is the right column's left edge plus its 188-pixel controls and a margin, 932 by 580
// in all.
QSize Korvel_ChartCtl::sizeHint() const { return {kRightColumn + 196, 580}; }

void Korvel_ChartCtl::buildPlot() {
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    border->setLineWidth(1);
    // The sunken border lies one pixel outside the canvas on every side, so it is 2 pixels wider
    // and taller than the canvas.
    border->setGeometry(kPlotLeft - 1, kPlotTop - 1, ChartCanvas::kPixelWidth + 2, ChartCanvas::kPixelHeight + 2);
    picCanbus = new ChartCanvas(this);
    picCanbus->setObjectName(QStringLiteral("picCanbus"));
    picCanbus->move(kPlotLeft, kPlotTop);

    // These are the three Y-scale labels whose texts ScaleSet writes from yTexts[0..2].
    const int tops[3] = {8, 128, 248};  // 120, 1920, 3720 twips
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QStringLiteral("****"), this);
        l->setObjectName(QStringLiteral("lblYscal%1").arg(i));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(0, tops[i], kPlotLeft - 6, 16);
        lblYscal[at(i)] = l;
    }
    const int xTop = 266;  // 3990 twips
    // Tick label i is 52 pixels wide and centred 60·i pixels right of the plot's left edge. For i
    // = 0 it spans x = 22 to 74.
    for (int i = 0; i < chart::kXTexts; ++i) {
        auto* l = new QLabel(QStringLiteral("***"), this);
        l->setObjectName(QStringLiteral("lblXscal%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(kPlotLeft + 60 * i - 26, xTop, 52, 16);
        lblXscal[at(i)] = l;
    }
    // A separate caption right of the canvas, filled from text 700 in localise. ScaleSet writes
    // only the indices below kXTexts.
    lblXscal[11] = new QLabel(this);
    lblXscal[11]->setObjectName(QStringLiteral("lblXscal11"));
    lblXscal[11]->setGeometry(kPlotLeft + ChartCanvas::kPixelWidth + 28, xTop, 40, 16);
}

void Korvel_ChartCtl::buildScaleControls() {
    const int x = kRightColumn;
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    {
        QFont f = lblMsg->font();
        f.setBold(true);
        lblMsg->setFont(f);
    }
    lblMsg->setGeometry(x, 8, 188, 24);

    cmdRUN = new QPushButton(this);
    cmdRUN->setObjectName(QStringLiteral("cmdRUN"));
    cmdRUN->setGeometry(x, 38, 90, 28);
    cmdStop = new QPushButton(this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setGeometry(x + 98, 38, 90, 28);
    connect(cmdRUN, &QPushButton::clicked, this, &Korvel_ChartCtl::cmdRUN_Click);
    connect(cmdStop, &QPushButton::clicked, this, &Korvel_ChartCtl::cmdStop_Click);

    // The two span options sit in one group box. Exclusivity is handled by hand in selectSpan, not
    // by Qt.
    frmXScale = new QGroupBox(this);
    frmXScale->setObjectName(QStringLiteral("frmXScale"));
    frmXScale->setGeometry(x, 74, 188, 52);
    optShort = new QRadioButton(frmXScale);
    optShort->setObjectName(QStringLiteral("optShort"));
    optShort->setGeometry(10, 22, 84, 22);
    optLong = new QRadioButton(frmXScale);
    optLong->setObjectName(QStringLiteral("optLong"));
    optLong->setGeometry(96, 22, 88, 22);
    // One group; a click on the selected option keeps it selected.
    for (QRadioButton* o : {optShort, optLong}) o->setAutoExclusive(false);
    optLong->setChecked(true);
    // checked is false only when the operator clicked the option that was already on, because
    // auto-exclusivity is off. The option is set on again and no handler runs. Any other click
    // goes to selectSpan.
    connect(optShort, &QRadioButton::clicked, this, [this](bool checked) {
        if (!checked) {
            optShort->setChecked(true);
            return;
        }
        selectSpan(false);
    });
    connect(optLong, &QRadioButton::clicked, this, [this](bool checked) {
        if (!checked) {
            optLong->setChecked(true);
            return;
        }
        selectSpan(true);
    });

    // Returns the label it was given, so a new QLabel can be styled in the same expression that
    // stores it. It makes a sunken, right-aligned white value box.
    const auto valueLabel = [this](QLabel* l, const QString& name, const QString& text) {
        l->setObjectName(name);
        l->setText(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, Qt::white);
        l->setPalette(pal);
        return l;
    };

    lblChartSpeed = new QLabel(this);
    lblChartSpeed->setObjectName(QStringLiteral("lblChartSpeed"));
    lblChartSpeed->setGeometry(x, 134, 188, 18);
    lblChartitv = valueLabel(new QLabel(this), QStringLiteral("lblChartitv"), QStringLiteral("5"));
    lblChartitv->setGeometry(x + 70, 154, 56, 22);
    // The cycle up-down starts at position 5 to match the "5" in its label.
    updChartitv = new UpDown(chart::kCycleRange, 5, this);
    updChartitv->setObjectName(QStringLiteral("updChartitv"));
    updChartitv->setGeometry(x + 127, 154, 18, 22);
    lblSec = new QLabel(this);
    lblSec->setObjectName(QStringLiteral("lblSec"));
    lblSec->setGeometry(x + 150, 154, 38, 22);

    frmYScale = new QGroupBox(this);
    frmYScale->setObjectName(QStringLiteral("frmYScale"));
    frmYScale->setGeometry(x, 184, 188, 104);
    // Creates the caption and the up-down through the reference parameters and lines up caption,
    // value box and up-down in one row of the Y group at the given top.
    const auto row = [&](QLabel*& caption, QLabel* value, UpDown*& ud, const QString& capName, const QString& udName,
                         const chart::UpDownRange& r, int pos, int top) {
        caption = new QLabel(frmYScale);
        caption->setObjectName(capName);
        caption->setGeometry(8, top, 62, 22);
        value->setGeometry(70, top, 56, 22);
        ud = new UpDown(r, pos, frmYScale);
        ud->setObjectName(udName);
        ud->setGeometry(127, top, 18, 22);
    };
    // lblSH is a ClickLabel, so a click opens the scale dialog for the high value (lblSH_Click).
    // lblSL does the same for the low value.
    lblSH = new ClickLabel(frmYScale);
    valueLabel(lblSH, QStringLiteral("lblSH"), QStringLiteral("400"));
    lblSH->setCursor(Qt::PointingHandCursor);
    row(lblHi, lblSH, updSH, QStringLiteral("lblHi"), QStringLiteral("updSH"), chart::kYRange, 400, 20);
    lblSL = new ClickLabel(frmYScale);
    valueLabel(lblSL, QStringLiteral("lblSL"), QStringLiteral("0"));
    lblSL->setCursor(Qt::PointingHandCursor);
    row(lblLo, lblSL, updSL, QStringLiteral("lblLo"), QStringLiteral("updSL"), chart::kYRange, 0, 48);
    Lbl_Y = valueLabel(new QLabel(frmYScale), QStringLiteral("Lbl_Y"), QStringLiteral("4"));
    // The divisions label starts with "4" while its up-down is created at position 2. The property
    // setters realign the two later through syncUpDown.
    row(Label2, Lbl_Y, UpDown1, QStringLiteral("Label2"), QStringLiteral("UpDown1"), chart::kDivisionRange, 2, 76);

    connect(lblSH, &ClickLabel::clicked, this, &Korvel_ChartCtl::lblSH_Click);
    connect(lblSL, &ClickLabel::clicked, this, &Korvel_ChartCtl::lblSL_Click);
    // A step shows the new value in the label, then runs the change handler.
    const auto wire = [this](UpDown* ud, QLabel* label, void (Korvel_ChartCtl::*handler)()) {
        // The label is written before the handler runs because each handler reads its value from
        // the label text, not from v.
        connect(ud, &UpDown::stepped, this, [this, label, handler](int v) {
            label->setText(QString::number(v));
            (this->*handler)();
        });
    };
    wire(updChartitv, lblChartitv, &Korvel_ChartCtl::updChartitv_Change);
    wire(UpDown1, Lbl_Y, &Korvel_ChartCtl::UpDown1_Change);
    wire(updSH, lblSH, &Korvel_ChartCtl::updSH_Change);
    wire(updSL, lblSL, &Korvel_ChartCtl::updSL_Change);
}

void Korvel_ChartCtl::buildLegend() {
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // Tabs are numbered from page 1 upward, so tab index i shows page i + 1.
    for (int t = 1; t <= chart::kPages; ++t) TabStrip1->addTab(chart::pageCaption(t));
    TabStrip1->setDrawBase(false);
    TabStrip1->setExpanding(false);
    TabStrip1->move(8, kLegendTop);
    TabStrip1->resize(TabStrip1->sizeHint());

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The frame starts one pixel above the tab bar's bottom so the bar and the frame join.
    const int frameTop = kLegendTop + TabStrip1->sizeHint().height() - 1;
    // The frame holds 4 columns of 10 rows, which places 40 slots. Slot k goes to column k/10 and
    // row k%10.
    Frame1->setGeometry(8, frameTop, 4 * kLegendColumn + 8, 10 * kLegendRow + 16);

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    for (int k = 0; k < chart::kSlots; ++k) {
        const int col = k / 10, r = k % 10;
        // Example: k = 23 gives column 2 and row 3, so left = 8 + 380 = 388 and top = 12 + 54 =
        // 66.
        const int left = 8 + kLegendColumn * col, top = 12 + kLegendRow * r;
        auto* name = new QLabel(QStringLiteral("Dev%1").arg(k), Frame1);
        name->setObjectName(QStringLiteral("lblName%1").arg(k));
        name->setGeometry(left, top, 101, 17);
        auto* pv = new QLabel(QStringLiteral("xxxxx"), Frame1);
        pv->setObjectName(QStringLiteral("lblPv%1").arg(k));
        pv->setGeometry(left + 100, top, 41, 17);
        auto* sv = new QLabel(QStringLiteral("xxxxx"), Frame1);
        sv->setObjectName(QStringLiteral("lblSv%1").arg(k));
        sv->setGeometry(left + 142, top, 41, 17);
        for (QLabel* v : {pv, sv}) {
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setAutoFillBackground(true);
            v->setPalette(white);
        }
        // Every legend slot starts hidden. legendRefresh shows the slots whose channel the legend
        // may show.
        for (QLabel* l : {name, pv, sv}) l->hide();
        lblName[at(k)] = name;
        lblPv[at(k)] = pv;
        lblSv[at(k)] = sv;
    }
    // The tab index is ignored because legendBase reads the current index itself.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });

    cmdChartsel = new QPushButton(this);
    cmdChartsel->setObjectName(QStringLiteral("cmdChartsel"));
    cmdChartsel->setGeometry(8, Frame1->geometry().bottom() + 8, Frame1->width(), 28);
    connect(cmdChartsel, &QPushButton::clicked, this, &Korvel_ChartCtl::cmdChartsel_Click);
}

void Korvel_ChartCtl::buildPanel() {
    frmChartsel = new QGroupBox(this);
    frmChartsel->setObjectName(QStringLiteral("frmChartsel"));
    // The panel covers most of the plot and the scale column. autoFillBackground makes it paint
    // over what lies beneath it.
    frmChartsel->setGeometry(kPanelLeft, kPanelTop, 675, 518);
    frmChartsel->setAutoFillBackground(true);

    TabStrip2 = new QTabBar(frmChartsel);
    TabStrip2->setObjectName(QStringLiteral("TabStrip2"));
    for (int t = 1; t <= chart::kPages; ++t) TabStrip2->addTab(chart::pageCaption(t));
    TabStrip2->setDrawBase(false);
    TabStrip2->setExpanding(false);
    TabStrip2->move(10, 22);
    TabStrip2->resize(TabStrip2->sizeHint());
    connect(TabStrip2, &QTabBar::currentChanged, this, [this](int) { TabStrip2_Click(); });

    Frame2 = new QFrame(frmChartsel);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    Frame2->setGeometry(10, 22 + TabStrip2->sizeHint().height() - 1, 655, 386);

    // Five button columns of eight rows, 40 positions per side. Slot k sits in column k/8 and row
    // k%8, so k = 13 goes to column 1 (x = 138), row 5.
    const int lefts[5] = {10, 138, 266, 394, 522};  // 150, 2070, 3990, 5910, 7830 twips
    for (int side = 0; side < 2; ++side) {
        auto* title = new QLabel(Frame2);
        title->setObjectName(QStringLiteral("Label1_%1").arg(side));
        title->setGeometry(10, side == 0 ? 10 : 194, 400, 18);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        Label1[at(side)] = title;
        // PV buttons (side 0, cmdDev) fill the upper half from y = 32 and SV buttons (cmdDev1) the
        // lower half from y = 216, with the same slot layout.
        const int top0 = side == 0 ? 32 : 216;
        for (int k = 0; k < chart::kSlots; ++k) {
            auto* b = new QPushButton(QStringLiteral("Dev%1").arg(k), Frame2);
            b->setObjectName(QStringLiteral("%1%2").arg(side == 0 ? QStringLiteral("cmdDev") : QStringLiteral("cmdDev1_")).arg(k));
            b->setGeometry(lefts[k / 8], top0 + 20 * (k % 8), 118, 18);
            // The buttons neither become the default button nor take focus on a click, so a click
            // does not move the keyboard focus.
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::TabFocus);
            if (side == 0) {
                cmdDev[at(k)] = b;
                // k is captured by value, so each button reports its own slot index.
                connect(b, &QPushButton::clicked, this, [this, k] { cmdDev_Click(k); });
            } else {
                cmdDev1[at(k)] = b;
                connect(b, &QPushButton::clicked, this, [this, k] { cmdDev1_Click(k); });
            }
        }
    }

    cmdColor = new QPushButton(frmChartsel);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    cmdColor->setGeometry(10, Frame2->geometry().bottom() + 8, 655, 30);
    // The colour button stays off until a PV or SV toggle turns a pen on.
    cmdColor->setEnabled(false);
    cmdSelend = new QPushButton(frmChartsel);
    cmdSelend->setObjectName(QStringLiteral("cmdSelend"));
    cmdSelend->setGeometry(465, Frame2->geometry().bottom() + 44, 200, 30);
    connect(cmdColor, &QPushButton::clicked, this, &Korvel_ChartCtl::cmdColor_Click);
    connect(cmdSelend, &QPushButton::clicked, this, &Korvel_ChartCtl::cmdSelend_Click);
    // The panel stays hidden until cmdChartsel_Click shows it. cmdSelend_Click hides it again.
    frmChartsel->hide();
}

void Korvel_ChartCtl::localise() {
    frmXScale->setTitle(text(658));
    optShort->setText(text(659));
    optLong->setText(text(660));
    lblChartSpeed->setText(text(661));
    lblSec->setText(text(662));
    frmYScale->setTitle(text(663));
    lblHi->setText(text(664));
    lblLo->setText(text(665));
    Label2->setText(text(674));
    cmdRUN->setText(text(666));
    cmdStop->setText(text(667));
    lblXscal[11]->setText(text(700));
    cmdChartsel->setText(text(668));
    frmChartsel->setTitle(text(669));
    Label1[0]->setText(text(670));
    Label1[1]->setText(text(671));
    cmdColor->setText(text(672));
    cmdSelend->setText(text(673));
    // The message shows text 21 while recording and text 20 otherwise, the same ids that
    // cmdRUN_Click and cmdStop_Click write.
    lblMsg->setText(text(plot_.RunFlag != 0 ? 21 : 20));
}

// ---------------------------------------------------------------------------
// Helpers

QString Korvel_ChartCtl::text(int id) const { return env_.strings->text(id); }

QString Korvel_ChartCtl::channelName(int ch) const {
    // Without a channelName callback the name comes from defaultChannelName.
    return env_.channelName ? env_.channelName(ch) : defaultChannelName(ch);
}

void Korvel_ChartCtl::message(int id) {
    env_.ui->messageBox(window(), text(id), QString(), UiSeam::Icon::None, UiSeam::Buttons::Ok);
}

void Korvel_ChartCtl::setStatus(int id) {
    // Does nothing when no statusText callback was given.
    if (env_.statusText) env_.statusText(text(id));
}

// Tab indexes start at 0 and pages at 1, so the current index is shifted before pageBase gives the
// page's first channel.
int Korvel_ChartCtl::legendBase() const { return chart::pageBase(TabStrip1->currentIndex() + 1); }

int Korvel_ChartCtl::panelBase() const { return chart::pageBase(TabStrip2->currentIndex() + 1); }

const QString& Korvel_ChartCtl::pvValue(int ch) const { return pvValue_.at(at(ch)); }

const QString& Korvel_ChartCtl::svValue(int ch) const { return svValue_.at(at(ch)); }

Setting3_Disp* Korvel_ChartCtl::chartScaleDialog() const { return scaleDialog_.data(); }

bool Korvel_ChartCtl::timerActive() const { return timChart->isActive(); }

int Korvel_ChartCtl::timerInterval() const { return timChart->interval(); }

// Writes the records through updateBothChartFiles and returns true only when it reported no error.
bool Korvel_ChartCtl::saveRecords(const QList<ChartRecordValue>& records) {
    QStringList errors;
    updateBothChartFiles(env_.programFolder, records, &errors);
    return chartFilesWritten(errors);
}

bool Korvel_ChartCtl::chartFilesWritten(const QStringList& errors) {
    // An empty error list counts as a success for writeFailures_. Each failure is logged and kept
    // in fileErrors_, and the box appears only when writeFailures_.fail() returns true.
    if (errors.isEmpty()) {
        writeFailures_.succeed();
        return true;
    }
    for (const QString& e : errors) qWarning("chart settings not saved: %s", qPrintable(e));
    fileErrors_ += errors;
    if (writeFailures_.fail()) {
        // Shown once the handler has returned: a box opened inside the plot
        // timer's tick would hold the timer.
        const QString box = text(945).arg(errors.join(u'\n'));
        // With this as the context object, Qt drops the queued call if the control is destroyed
        // first. box is captured by value.
        QTimer::singleShot(0, this, [this, box] {
            env_.ui->messageBox(window(), box, QString(), UiSeam::Icon::Exclamation, UiSeam::Buttons::Ok);
        });
    }
    return false;
}

// The plot timer ticks while recording with a positive interval; an interval
// of 0 or less (a damaged cycle) gives no ticks rather than a tick storm.
void Korvel_ChartCtl::applyTimer() {
    // With ms at 0 or less the old interval is kept but the timer is stopped. The interval is
    // written only when it differs, so a repeat call with the same value leaves a running timer
    // alone.
    const qint32 ms = props_.ChartTimeValue;
    if (ms > 0 && timChart->interval() != ms) timChart->setInterval(ms);
    if (timerEnabled_ && ms > 0) {
        if (!timChart->isActive()) timChart->start();
    } else {
        timChart->stop();
    }
}

void Korvel_ChartCtl::setInputsEnabled(bool on) {
    // The list includes both span options and the selection panel. Run, stop and the selection
    // button are set by the callers.
    for (QWidget* w : std::initializer_list<QWidget*>{frmXScale, optShort, optLong, lblChartSpeed, lblSec, lblChartitv,
                                                      updChartitv, frmYScale, lblHi, lblLo, updSH, updSL, lblSH, lblSL,
                                                      Lbl_Y, UpDown1, Label2, frmChartsel})
        w->setEnabled(on);
}

void Korvel_ChartCtl::syncUpDown(UpDown* u, const QLabel* label) {
    // The label text is parsed with Val and mapped to an up-down position inside that control's
    // range.
    u->setValue(chart::upDownPosition(chart::Val(label->text()), u->range()));
}

// ---------------------------------------------------------------------------
// Engine

void Korvel_ChartCtl::ScaleSet() {
    // The layout is computed from the texts now in the labels and from the short-span option, so
    // the labels must already hold the new values when this runs.
    chart::ScaleInputs in;
    in.cycle = lblChartitv->text();
    in.high = lblSH->text();
    in.low = lblSL->text();
    in.divisions = Lbl_Y->text();
    in.shortSpan = optShort->isChecked();
    const chart::ScaleLayout s = chart::scaleSet(in);
    // The chart time is set first, so the timer interval follows the new cycle and span before any
    // redraw.
    setCharttime(s.chartTime);
    // The new limits go both to the shared state and to the members that timChart_Timer passes to
    // plot_.tick.
    env_.state->YHigh_Now = s.high;
    env_.state->YLow_Now = s.low;
    scaleHigh_ = s.high;
    scaleLow_ = s.low;
    yFactor_ = s.yFactor;
    for (int i = 0; i < 3; ++i) lblYscal[at(i)]->setText(s.yTexts[at(i)]);
    picCanbus->drawLines(s.lines);
    for (int i = 0; i < chart::kXTexts; ++i) lblXscal[at(i)]->setText(s.xTexts[at(i)]);
}

void Korvel_ChartCtl::cmdRUN_Click() {
    // The start branch runs only while stopped. With no PV or SV pen selected it shows message 714
    // and starts nothing.
    if (plot_.RunFlag == 0) {
        if (sel_.selectedCount() == 0) {
            message(714);  // "The channel for chart plotting is not selected."
        } else {
            // The timer is started before the canvas is reset. Its first tick can come only
            // through the event loop, after this handler has returned. ScaleSet sets the chart
            // time again from its layout.
            setCharttime(chart::chartTimeOf(lblChartitv->text()));
            timerEnabled_ = true;
            applyTimer();
            plot_.RunFlag = 1;
            saveRecords({{ChartRecord::Run, plot_.RunFlag}});
            lblMsg->setText(text(21));
            setStatus(21);
            setInputsEnabled(false);
            cmdChartsel->setEnabled(false);
            // The canvas is cleared before ScaleSet draws the new grid, and plot_.restart resets
            // the plot after it.
            picCanbus->clear();
            ScaleSet();
            plot_.restart();
            cmdRUN->setEnabled(false);
        }
    }
    // This call runs in every case, also when nothing started or recording was already on. What it
    // does then is decided by plot_.tick.
    timChart_Timer();  // the first sample at once
}

void Korvel_ChartCtl::auto_run() {
    // Clearing RunFlag forces the start branch of cmdRUN_Click even while recording, so the run
    // state is saved again and the plot restarts.
    plot_.RunFlag = 0;
    cmdRUN_Click();
}

void Korvel_ChartCtl::recordRunState() {
    // Saves the span and the cycle held in the shared state together with the current run flag.
    const ChartFileData& d = env_.state->ChartFile_Data;
    saveRecords({{ChartRecord::XLong, d.Chart_XLong}, {ChartRecord::Cycle, d.Chart_Cycle}, {ChartRecord::Run, plot_.RunFlag}});
}

void Korvel_ChartCtl::cmdStop_Click() {
    // Does nothing while stopped.
    if (plot_.RunFlag == 0) return;
    // These options are also in setInputsEnabled's list, so both are enabled again below as well.
    optShort->setEnabled(true);
    optLong->setEnabled(true);
    plot_.RunFlag = 0;
    recordRunState();
    lblMsg->setText(text(20));
    setStatus(20);
    setInputsEnabled(true);
    timerEnabled_ = false;
    applyTimer();
    cmdRUN->setEnabled(true);
    cmdChartsel->setEnabled(true);
}

// Runs when plot_.tick reports Ended. The timer is stopped first, so no tick fires while the end
// message is shown.
void Korvel_ChartCtl::endRecording() {
    timerEnabled_ = false;
    applyTimer();
    lblMsg->setText(text(20));
    setStatus(20);
    plot_.RunFlag = 0;
    recordRunState();
    setInputsEnabled(true);
    cmdRUN->setEnabled(true);
    cmdChartsel->setEnabled(true);
    message(333);  // "Plot end"
    env_.ui->beep();
}

void Korvel_ChartCtl::timChart_Timer() {
    chart::PlotInputs in;
    // Passes pointers to the caption caches and their fed flags, so the tick works on the live
    // members, and strokes_ receives what it draws.
    in.pvValue = &pvValue_;
    in.svValue = &svValue_;
    in.pvFed = &pvFed_;
    in.svFed = &svFed_;
    in.selection = &sel_;
    in.state = env_.state;
    in.shortSpan = optShort->isChecked();
    in.high = scaleHigh_;
    in.low = scaleLow_;
    in.yFactor = yFactor_;
    // Idle draws nothing, Ended stops recording, and Sampled draws the strokes the tick produced.
    switch (plot_.tick(in, strokes_)) {
    case chart::PlotState::Tick::Idle: return;
    case chart::PlotState::Tick::Ended: endRecording(); return;
    case chart::PlotState::Tick::Sampled: picCanbus->drawStrokes(strokes_); return;
    }
}

// ---------------------------------------------------------------------------
// Scale and cycle controls

void Korvel_ChartCtl::selectSpan(bool longSpan) {
    // Auto-exclusivity is off, so this method checks one option and unchecks the other by hand.
    QRadioButton* on = longSpan ? optLong : optShort;
    QRadioButton* off = longSpan ? optShort : optLong;
    on->setChecked(true);
    off->setChecked(false);
    // While quiet_ is set, only the check marks change: no record is written and no rescale runs.
    if (quiet_) return;
    if (longSpan)
        optLong_Click();
    else
        optShort_Click();
}

void Korvel_ChartCtl::optLong_Click() {
    // The span is written to the shared state and to its record, then ScaleSet rescales the X
    // axis.
    env_.state->ChartFile_Data.Chart_XLong = 1;
    saveRecords({{ChartRecord::XLong, 1}});
    ScaleSet();
}

void Korvel_ChartCtl::optShort_Click() {
    env_.state->ChartFile_Data.Chart_XLong = 0;
    saveRecords({{ChartRecord::XLong, 0}});
    ScaleSet();
}

void Korvel_ChartCtl::updChartitv_Change() {
    ChartFileData& d = env_.state->ChartFile_Data;
    // The cycle is parsed from the label that the up-down has just written, and ScaleSet then
    // derives the new chart time from it.
    d.Chart_Cycle = chart::toLong(chart::Val(lblChartitv->text()));
    saveRecords({{ChartRecord::Cycle, d.Chart_Cycle}});
    ScaleSet();
}

void Korvel_ChartCtl::UpDown1_Change() {
    ChartFileData& d = env_.state->ChartFile_Data;
    d.Chart_YDiv = chart::toInteger(chart::Val(Lbl_Y->text()));
    saveRecords({{ChartRecord::YDiv, d.Chart_YDiv}});
    // The canvas is cleared because the grid is redrawn with the new number of divisions.
    picCanbus->clear();
    ScaleSet();
}

void Korvel_ChartCtl::updSH_Change() {
    QVX720_INC& s = *env_.state;
    // These members are set from the labels here, but ScaleSet at the end overwrites them from its
    // layout.
    scaleHigh_ = chart::toInteger(chart::Val(lblSH->text()));
    scaleLow_ = chart::toInteger(chart::Val(lblSL->text()));
    // A high not above the low is refused silently: the label shows the
    // high before the step again.
    const qint16 high = chart::steppedHigh(lblSH->text(), lblSL->text(), s.YHigh_Now);
    lblSH->setText(QString::number(high));
    // Realigns the up-down with the value that was kept, so a refused step does not leave it at
    // the refused position.
    syncUpDown(updSH, lblSH);
    s.YHigh_Now = high;
    s.ChartFile_Data.Chart_YHigh = high;
    saveRecords({{ChartRecord::YHigh, s.ChartFile_Data.Chart_YHigh}});
    picCanbus->clear();
    ScaleSet();
}

void Korvel_ChartCtl::updSL_Change() {
    QVX720_INC& s = *env_.state;
    scaleHigh_ = chart::toInteger(chart::Val(lblSH->text()));
    scaleLow_ = chart::toInteger(chart::Val(lblSL->text()));
    // steppedLow plays the part steppedHigh plays above: it judges the stepped low against the
    // high and the previous YLow_Now.
    const qint16 low = chart::steppedLow(lblSH->text(), lblSL->text(), s.YLow_Now);
    lblSL->setText(QString::number(low));
    syncUpDown(updSL, lblSL);
    s.YLow_Now = low;
    s.ChartFile_Data.Chart_YLow = low;
    saveRecords({{ChartRecord::YLow, s.ChartFile_Data.Chart_YLow}});
    picCanbus->clear();
    ScaleSet();
}

void Korvel_ChartCtl::lblSH_Click() { openScaleDialog(0, lblSH); }

void Korvel_ChartCtl::lblSL_Click() { openScaleDialog(1, lblSL); }

void Korvel_ChartCtl::openScaleDialog(int sel, const QLabel* label) {
    env_.ui->beep();
    // 0 marks the high value and 1 the low value. The choice is stored in the shared state before
    // the dialog opens.
    env_.state->ChartScale_Sel = qint16(sel);
    // An unloaded dialog may wait for its deletion: the opening loads a new one.
    if (!scaleDialog_ || scaleDialog_->isHidden()) scaleDialog_ = new Setting3_Disp(*this, this);
    // The dialog opens on the label's current value, formatted by numberText, together with the
    // limit text.
    scaleDialog_->retarget(chart::numberText(chart::Val(label->text())), chart::scaleDialogLimitText());
    scaleDialog_->show();
    scaleDialog_->raise();
    scaleDialog_->activateWindow();
}

// ---------------------------------------------------------------------------
// Selection panel, pens and legend

void Korvel_ChartCtl::setButtonBack(Side side, int k, qint32 ole) {
    // PV slots paint cmdDev and SV slots paint cmdDev1. A colour equal to the cached one changes
    // nothing.
    auto& cache = side == Side::Pv ? devBack_ : dev1Back_;
    QPushButton* b = (side == Side::Pv ? cmdDev : cmdDev1)[at(k)];
    if (cache[at(k)] == ole) return;
    cache[at(k)] = ole;
    if (ole == chart::kButtonFace) {
        // The button face restores the default palette instead of painting that colour.
        b->setPalette(QPalette());  // the system's button face again
        return;
    }
    QPalette pal = b->palette();
    const QColor c = oleToColor(ole);
    pal.setColor(QPalette::Button, c);
    // The caption stays readable on dark pens.
    pal.setColor(QPalette::ButtonText, c.lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black));
    b->setPalette(pal);
}

void Korvel_ChartCtl::setLegendFore(Side side, int k, qint32 ole) {
    auto& cache = side == Side::Pv ? pvFore_ : svFore_;
    // As with the buttons, a cached colour that matches skips the palette write.
    if (cache[at(k)] == ole) return;
    cache[at(k)] = ole;
    QLabel* l = (side == Side::Pv ? lblPv : lblSv)[at(k)];
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, oleToColor(ole));
    l->setPalette(pal);
}

// onlyExactFlag true counts a flag as selected only when it equals 1, false counts any non-zero
// flag. TabStrip2_Click passes true and cmdChartsel_Click passes false.
void Korvel_ChartCtl::panelRefresh(bool onlyExactFlag) {
    const int b = panelBase();
    const int last = chart::lastSlot(b);
    const ChartFileData& d = env_.state->ChartFile_Data;
    for (int k = 0; k <= last; ++k) {
        const int ch = b + k;
        // A slot whose channel the panel must not show has both of its buttons hidden. Slots after
        // the page's last slot are hidden below.
        if (!chart::panelShows(*env_.state, b, k)) {
            cmdDev[at(k)]->hide();
            cmdDev1[at(k)]->hide();
            continue;
        }
        const QString name = channelName(ch);
        cmdDev[at(k)]->setText(name);
        cmdDev1[at(k)]->setText(name);
        cmdDev[at(k)]->show();
        cmdDev1[at(k)]->show();
        const auto selected = [onlyExactFlag](qint16 f) { return onlyExactFlag ? f == 1 : f != 0; };
        setButtonBack(Side::Pv, k, selected(sel_.PvPlot[at(ch)]) ? d.PvColor(ch) : chart::kButtonFace);
        setButtonBack(Side::Sv, k, selected(sel_.SvPlot[at(ch)]) ? d.SvColor(ch) : chart::kButtonFace);
    }
    for (int k = last + 1; k < chart::kSlots; ++k) {
        cmdDev[at(k)]->hide();
        cmdDev1[at(k)]->hide();
    }
}

void Korvel_ChartCtl::cmdChartsel_Click() {
    // The panel's buttons are refreshed even while recording, but the panel opens only when
    // stopped.
    panelRefresh(false);
    if (plot_.RunFlag != 0) return;
    frmChartsel->show();
    frmChartsel->raise();
    // Run and stop stay off while the panel is open. cmdSelend_Click turns them on again.
    cmdRUN->setEnabled(false);
    cmdStop->setEnabled(false);
}

void Korvel_ChartCtl::TabStrip2_Click() { panelRefresh(true); }

void Korvel_ChartCtl::color_set() {
    for (Side side : {Side::Pv, Side::Sv}) {
        // Each side's flags are read from that side's chart file.
        const ChartPlotFlags f = readPlotFlags(chartFilePath(env_.programFolder, side == Side::Pv ? ChartSide::Pv : ChartSide::Sv));
        if (!f.ok) {
            // The selection in memory stays as it is.
            qWarning("chart selections not read: %s", qPrintable(f.error));
            fileErrors_.append(f.error);
            continue;
        }
        (side == Side::Pv ? sel_.PvPlot : sel_.SvPlot) = f.flags;
    }
    // Only the buttons of the shown panel page are repainted, with any non-zero flag counting as
    // selected. The legend colours follow through text_color_ref.
    const int b = panelBase();
    const ChartFileData& d = env_.state->ChartFile_Data;
    for (int k = 0; k <= chart::lastSlot(b); ++k) {
        const int ch = b + k;
        setButtonBack(Side::Pv, k, sel_.PvPlot[at(ch)] != 0 ? d.PvColor(ch) : chart::kButtonFace);
        setButtonBack(Side::Sv, k, sel_.SvPlot[at(ch)] != 0 ? d.SvColor(ch) : chart::kButtonFace);
    }
    text_color_ref();
}

void Korvel_ChartCtl::cmdDev_Click(int Index) {
    // Slots beyond the current page's last slot are ignored.
    if (Index < 0 || Index > chart::lastSlot(panelBase())) return;
    const int ch = panelBase() + Index;
    // toggle returns the channel's new flag. With 1 the pen colour is shown and the colour button
    // is enabled, otherwise the face is restored and the colour button disabled.
    if (sel_.toggle(Side::Pv, ch) == 1) {
        cmdColor->setEnabled(true);
        setButtonBack(Side::Pv, Index, env_.state->ChartFile_Data.PvColor(ch));
    } else {
        setButtonBack(Side::Pv, Index, chart::kButtonFace);
        cmdColor->setEnabled(false);
    }
}

void Korvel_ChartCtl::cmdDev1_Click(int Index) {
    if (Index < 0 || Index > chart::lastSlot(panelBase())) return;
    const int ch = panelBase() + Index;
    if (sel_.toggle(Side::Sv, ch) == 1) {
        cmdColor->setEnabled(true);
        setButtonBack(Side::Sv, Index, env_.state->ChartFile_Data.SvColor(ch));
    } else {
        setButtonBack(Side::Sv, Index, chart::kButtonFace);
        cmdColor->setEnabled(false);
    }
}

void Korvel_ChartCtl::cmdColor_Click() {
    const int b = panelBase();
    // Any pen kind other than 0 (PV) or 1 (SV) makes the button do nothing.
    if (sel_.PenKind != 0 && sel_.PenKind != 1) return;
    const Side side = sel_.PenKind == 0 ? Side::Pv : Side::Sv;
    // The dialog is not preset: it opens on white.
    const std::optional<qint32> chosen = env_.ui->chooseColor(window(), Ole::White);
    if (!chosen) return;  // cancelled: nothing changes
    const int ch = sel_.PenChannel;
    ChartFileData& d = env_.state->ChartFile_Data;
    (side == Side::Pv ? d.PvColor : d.SvColor)(ch) = *chosen;
    // Example: with page base 40 and channel 45 the slot is 5. It is repainted only if 5 is within
    // the page's last slot.
    const int slot = ch - b;
    if (slot >= 0 && slot <= chart::lastSlot(b)) setButtonBack(side, slot, *chosen);
    // The colour is kept in its record even when the operator paged away
    // from the channel's button.
    QString e;
    const QString path = chartFilePath(env_.programFolder, side == Side::Pv ? ChartSide::Pv : ChartSide::Sv);
    // Only that side's file is written, as the record at PenColor + ch.
    updateChartFile(path, {{ChartRecord::PenColor + ch, *chosen}}, &e);
    chartFilesWritten(e.isEmpty() ? QStringList() : QStringList{e});
}

void Korvel_ChartCtl::cmdSelend_Click() {
    frmChartsel->hide();
    cmdRUN->setEnabled(true);
    cmdStop->setEnabled(true);
    // The table holds references to the shared colours and the selection flags. Both outlive the
    // loop.
    const ChartFileData& d = env_.state->ChartFile_Data;
    const struct {
        ChartSide file;
        const Table1<qint32, kChannels>& colors;
        const std::array<qint16, kChannels>& flags;
    } sides[] = {{ChartSide::Pv, d.PvColor, sel_.PvPlot}, {ChartSide::Sv, d.SvColor, sel_.SvPlot}};
    QStringList errors;
    for (const auto& s : sides) {
        QString e;
        // Each side's file gets the pen records built from its colours and flags. A failure on one
        // side does not stop the other.
        if (!updateChartFile(chartFilePath(env_.programFolder, s.file), penRecords(s.colors, s.flags), &e))
            errors.append(e);
    }
    // Errors from both files are reported together in one call.
    chartFilesWritten(errors);
    text_color_ref();
}

void Korvel_ChartCtl::text_color_ref() {
    const int b = legendBase();
    const ChartFileData& d = env_.state->ChartFile_Data;
    // Only selected channels get their legend colour. The labels of unselected channels keep the
    // colour they had.
    for (int k = 0; k <= chart::lastSlot(b); ++k) {
        const int ch = b + k;
        if (sel_.PvPlot[at(ch)] != 0) setLegendFore(Side::Pv, k, d.PvColor(ch));
        if (sel_.SvPlot[at(ch)] != 0) setLegendFore(Side::Sv, k, d.SvColor(ch));
    }
}

void Korvel_ChartCtl::legendRefresh() {
    const int b = legendBase();
    const ChartFileData& d = env_.state->ChartFile_Data;
    for (int k = 0; k < chart::kSlots; ++k) {
        QLabel* const labels[3] = {lblPv[at(k)], lblSv[at(k)], lblName[at(k)]};
        // legendShows decides per slot from the shared state, the page base and ChartMaxChValue. A
        // slot that is not shown has all three of its labels hidden.
        if (!chart::legendShows(*env_.state, b, k, props_.ChartMaxChValue)) {
            for (QLabel* l : labels) l->setVisible(false);
            continue;
        }
        const int ch = b + k;
        lblPv[at(k)]->setVisible(true);
        lblSv[at(k)]->setVisible(true);
        const QString name = channelName(ch);
        // The name is written only when it changed, to avoid needless repaints.
        if (lblName[at(k)]->text() != name) lblName[at(k)]->setText(name);
        lblName[at(k)]->setVisible(true);
        // Unlike text_color_ref, this method colours every shown slot, selected or not.
        setLegendFore(Side::Pv, k, d.PvColor(ch));
        setLegendFore(Side::Sv, k, d.SvColor(ch));
    }
}

void Korvel_ChartCtl::fillLegendValues() {
    const int b = legendBase();
    for (int k = 0; k <= chart::lastSlot(b); ++k) {
        // The legend shows the stored caption texts of the current page's channels.
        const QString& pv = props_.PvCaptionText[at(b + k)];
        const QString& sv = props_.SvCaptionText[at(b + k)];
        if (lblPv[at(k)]->text() != pv) lblPv[at(k)]->setText(pv);
        if (lblSv[at(k)]->text() != sv) lblSv[at(k)]->setText(sv);
    }
}

// The feed writes only texts that changed, so a page that comes on show
// takes its texts from the stored ones at once, and its names and colours.
void Korvel_ChartCtl::TabStrip1_Click() {
    // Values come first, then visibility, names and colours, so a newly shown slot does not
    // briefly show an old page's value.
    fillLegendValues();
    legendRefresh();
}

// ---------------------------------------------------------------------------
// Properties

void Korvel_ChartCtl::setCaption(Side side, int ch, const QString& text) {
    // Channels outside 0 to kChannels - 1 are ignored.
    if (ch < 0 || ch >= kChannels) return;
    const bool pv = side == Side::Pv;
    (pv ? props_.PvCaptionText : props_.SvCaptionText)[at(ch)] = text;
    // The label is written only when the channel's page is the legend tab on show. Other pages
    // take the text from the stored captions in TabStrip1_Click.
    if (TabStrip1->currentIndex() + 1 == chart::pageOf(ch)) {
        QLabel* l = (pv ? lblPv : lblSv)[at(chart::slotOf(ch))];
        if (l->text() != text) l->setText(text);
    }
    (pv ? pvValue_ : svValue_)[at(ch)] = text;
    (pv ? pvFed_ : svFed_)[at(ch)] = true;
    // Caption keys follow one another per channel: channel 3 reports the name at Pv0Caption + 3.
    emit propertyChanged(chartPropertyKeys()[(pv ? ChartKey::Pv0Caption : ChartKey::Sv0Caption) + ch].name);
}

void Korvel_ChartCtl::setPvCaption(int ch, const QString& text) { setCaption(Side::Pv, ch, text); }

void Korvel_ChartCtl::setSvCaption(int ch, const QString& text) { setCaption(Side::Sv, ch, text); }

QString Korvel_ChartCtl::pvCaption(int ch) const {
    return ch >= 0 && ch < kChannels ? props_.PvCaptionText[at(ch)] : QString();
}

QString Korvel_ChartCtl::svCaption(int ch) const {
    return ch >= 0 && ch < kChannels ? props_.SvCaptionText[at(ch)] : QString();
}

void Korvel_ChartCtl::setChartMaxCh(qint16 n) {
    props_.ChartMaxChValue = n;
    emit propertyChanged(chartPropertyKeys()[ChartKey::ChartMaxCh].name);
    // The legend is refreshed at once, since legendShows depends on this limit.
    legendRefresh();
}

void Korvel_ChartCtl::setCharttime(qint32 ms) {
    props_.ChartTimeValue = ms;
    // applyTimer uses the new time at once, so an interval at or below 0 stops the timer.
    applyTimer();
    emit propertyChanged(chartPropertyKeys()[ChartKey::Charttime].name);
}

bool Korvel_ChartCtl::XScaleLong() const { return optLong->isChecked(); }

void Korvel_ChartCtl::setXScaleLong(bool v) {
    // true goes through selectSpan, which also unchecks the short option and, unless quiet_ is
    // set, saves the span and rescales. false only unchecks the long option and may leave both
    // options off.
    if (v)
        selectSpan(true);
    else
        optLong->setChecked(false);
    emit propertyChanged(chartPropertyKeys()[ChartKey::XScaleLong].name);
}

bool Korvel_ChartCtl::XScaleShort() const { return optShort->isChecked(); }

void Korvel_ChartCtl::setXScaleShort(bool v) {
    if (v)
        selectSpan(false);
    else
        optShort->setChecked(false);
    emit propertyChanged(chartPropertyKeys()[ChartKey::XScaleShort].name);
}

QString Korvel_ChartCtl::YScaleLow() const { return lblSL->text(); }

void Korvel_ChartCtl::setYScaleLow(const QString& v) {
    // Unlike updSL_Change, this setter writes no chart record and leaves Chart_YLow unchanged.
    // ScaleSet then sets YLow_Now again from its layout.
    lblSL->setText(v);
    syncUpDown(updSL, lblSL);
    env_.state->YLow_Now = chart::toInteger(chart::Val(v));
    emit propertyChanged(chartPropertyKeys()[ChartKey::YScaleLow].name);
    ScaleSet();
}

QString Korvel_ChartCtl::YScaleHigh() const { return lblSH->text(); }

void Korvel_ChartCtl::setYScaleHigh(const QString& v) {
    lblSH->setText(v);
    syncUpDown(updSH, lblSH);
    env_.state->YHigh_Now = chart::toInteger(chart::Val(v));
    emit propertyChanged(chartPropertyKeys()[ChartKey::YScaleHigh].name);
    ScaleSet();
}

QString Korvel_ChartCtl::YScaleDivision() const { return Lbl_Y->text(); }

void Korvel_ChartCtl::setYScaleDivision(const QString& v) {
    // No ScaleSet runs here, so the grid keeps its divisions until the next rescale.
    Lbl_Y->setText(v);
    syncUpDown(UpDown1, Lbl_Y);
    emit propertyChanged(chartPropertyKeys()[ChartKey::YScaleDivision].name);
}

QString Korvel_ChartCtl::XScaleTime() const { return lblChartitv->text(); }

void Korvel_ChartCtl::setXScaleTime(const QString& v) {
    // As with the divisions, the chart time changes only at the next ScaleSet or run.
    lblChartitv->setText(v);
    syncUpDown(updChartitv, lblChartitv);
    emit propertyChanged(chartPropertyKeys()[ChartKey::XScaleTime].name);
}

qint16 Korvel_ChartCtl::statCaption(int ch) const {
    // Returns 0 for a channel out of range.
    return ch >= 0 && ch < kChannels ? props_.StatCaptionValue[at(ch)] : qint16(0);
}

void Korvel_ChartCtl::setStatCaption(int ch, qint16 v) {
    if (ch < 0 || ch >= kChannels) return;
    props_.StatCaptionValue[at(ch)] = v;
    emit propertyChanged(chartPropertyKeys()[ChartKey::Stat0Caption + ch].name);
}

QVariant Korvel_ChartCtl::namedProperty(const QString& name) const {
    const int i = chartPropertyIndex(name);
    // An unknown name gives an invalid QVariant.
    return i < 0 ? QVariant() : currentProperties().value(i);
}

bool Korvel_ChartCtl::setNamedProperty(const QString& name, const QVariant& value) {
    const int i = chartPropertyIndex(name);
    // Returns false for an unknown name or a value that cannot be converted, and in those cases
    // nothing is changed.
    if (i < 0) return false;
    const std::optional<QVariant> v = convertChartProperty(chartPropertyKeys()[i].type, value);
    if (!v) return false;
    // Indexes below ChartMaxCh are PV captions, those from Stat0Caption upward are stat captions,
    // and those from Sv0Caption up to Stat0Caption are SV captions. Stat0Caption is tested before
    // Sv0Caption. Example: Sv0Caption + 2 sets SV caption 2.
    if (i < ChartKey::ChartMaxCh) {
        setPvCaption(i - ChartKey::Pv0Caption, v->toString());
    } else if (i >= ChartKey::Stat0Caption) {
        setStatCaption(i - ChartKey::Stat0Caption, qint16(v->toInt()));
    } else if (i >= ChartKey::Sv0Caption) {
        setSvCaption(i - ChartKey::Sv0Caption, v->toString());
    } else {
        switch (i) {
        case ChartKey::ChartMaxCh: setChartMaxCh(qint16(v->toInt())); break;
        case ChartKey::Charttime: setCharttime(v->toInt()); break;
        case ChartKey::XScaleLong: setXScaleLong(v->toBool()); break;
        case ChartKey::YScaleLow: setYScaleLow(v->toString()); break;
        case ChartKey::YScaleHigh: setYScaleHigh(v->toString()); break;
        case ChartKey::XScaleShort: setXScaleShort(v->toBool()); break;
        case ChartKey::XScaleTime: setXScaleTime(v->toString()); break;
        // Every other scalar index ends here and sets the divisions.
        default: setYScaleDivision(v->toString()); break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Persistence

ChartProperties Korvel_ChartCtl::currentProperties() const {
    // The stored members are copied, and the span options and scale texts are read live from the
    // controls.
    ChartProperties p = props_;
    p.optLong = optLong->isChecked();
    p.lblSL = lblSL->text();
    p.lblSH = lblSH->text();
    p.optShort = optShort->isChecked();
    p.lblChartitv = lblChartitv->text();
    p.Lbl_Y = Lbl_Y->text();
    return p;
}

void Korvel_ChartCtl::applyProperties(const ChartProperties& p) {
    // Straight into the members and controls: no legend, plot value or
    // timer update, and the span options run no handler.
    props_.PvCaptionText = p.PvCaptionText;
    props_.SvCaptionText = p.SvCaptionText;
    props_.ChartMaxChValue = p.ChartMaxChValue;
    props_.ChartTimeValue = p.ChartTimeValue;
    props_.StatCaptionValue = p.StatCaptionValue;
    optLong->setChecked(p.optLong);
    optShort->setChecked(p.optShort);
    lblSL->setText(p.lblSL);
    lblSH->setText(p.lblSH);
    lblChartitv->setText(p.lblChartitv);
    Lbl_Y->setText(p.Lbl_Y);
}

void Korvel_ChartCtl::UserControl_InitProperties() {
    // Captions and stat captions return to a fresh ChartProperties, while the max channel and the
    // chart time become 0. No timer or legend update follows.
    const ChartProperties fresh;
    props_.PvCaptionText = fresh.PvCaptionText;
    props_.ChartMaxChValue = 0;
    props_.ChartTimeValue = 0;
    props_.SvCaptionText = fresh.SvCaptionText;
    props_.StatCaptionValue = fresh.StatCaptionValue;
}

ChartPropertyLoad Korvel_ChartCtl::UserControl_ReadProperties(const PropertyBag& bag) {
    // localise runs first, since it writes the control captions and the run message before the
    // stored values are applied.
    localise();
    // p starts from the current state, and readChartProperties fills it through the bag's
    // ReadProperty.
    ChartProperties p = currentProperties();
    const ChartPropertyLoad r =
        readChartProperties([&bag](const QString& name, const QVariant& def) { return bag.ReadProperty(name, def); }, p);
    // The result is applied even when a key failed to read, and the failed key is only logged.
    applyProperties(p);
    if (!r.ok) qWarning("chart properties: \"%s\" could not be read", qPrintable(r.failedKey));
    return r;
}

void Korvel_ChartCtl::UserControl_WriteProperties(PropertyBag& bag) const {
    // Each property is handed to the bag with its value and default.
    writeChartProperties(currentProperties(), [&bag](const QString& name, const QVariant& value, const QVariant& def) {
        bag.WriteProperty(name, value, def);
    });
}

}  // namespace qvx
