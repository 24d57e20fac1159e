// Link benchmark: the start-up scan of 95 present channels and a full poll
// cycle through qvx720-sim on a pseudo-terminal with the real serial
// transport, each against the line's limit for the same frames; and the
// program's own time per monitoring tick outside the transaction.
//
// Then, on a virtual clock, what the line checks cost a scan: a sparse line
// of 8 controllers and a full one, at 100, 1000 and 4000 ms, as the ratio of
// the scan's time to the same scan without the checks' transactions; and a
// one-controller scan with and without a 3-s silence inside its read; and
// what polling ten controllers with five silent costs over their
// time-outs and answers, at 100, 300 and 1000 ms.
//
//   qvx720_link_bench [--bauds 19200,9600] [--turnaround-ms T] [--channels LIST] [--ticks N] [--checks-only]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdio>
#include <memory>
#include <vector>

#include "link.h"
#include "realistic_mix.h"
#include "serial_transport.h"
#include "sim_transport.h"
#include "virtual_line.h"

using namespace qvx;

namespace {

using Clock = std::chrono::steady_clock;

// Counts the bytes each way and the time spent inside the line's calls.
class MeteredLine final : public Transport {
public:
    explicit MeteredLine(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    bool open(int baud) override { return inner_->open(baud); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool send(const QByteArray& b) override {
        const auto t = Clock::now();
        sent += b.size();
        ++frames;
        const bool ok = inner_->send(b);
        inside += Clock::now() - t;
        return ok;
    }
    QByteArray receive(int ms) override {
        const auto t = Clock::now();
        QByteArray b = inner_->receive(ms);
        received += b.size();
        inside += Clock::now() - t;
        return b;
    }
    void discardInput() override { inner_->discardInput(); }

    qint64 sent = 0, received = 0, frames = 0;
    Clock::duration inside{};

private:
    std::unique_ptr<Transport> inner_;
};

class NullView final : public LinkView, public HistorySink {
public:
    void setStatusPanel(int, const QString&) override {}
    void setCommErrorVisible(bool) override {}
    void showKeyOperationMessage() override {}
    void setScanProgress(int) override {}
    void setChartMaxCh(int) override {}
    void SelectDispItem() override {}
    void startUpScanDone() override {}
    void setCommDialogPort(const QString&) override {}
    void setCommDialogSpeed(const QString&) override {}
    void showCommDialog() override {}
    void checkTimeoutMenu(int) override {}
    int optionCheckValue(int) const override { return 0; }
    bool logBoxChecked(int) const override { return false; }
    void setLogBoxEnabled(int, bool) override {}
    void setLogBoxChecked(int, bool) override {}
    void setLogFileCaption(const QString&) override {}
    void startLogging() override {}
    bool confirmDataClear() override { return false; }
    void processEvents() override {}
    void History_Write(const QString&, int, int) override { ++entries; }
    void AlarmChk(int) override {}
    int entries = 0;
};

struct Rig {
    QTemporaryDir dir;
    QVX720_INC s;
    QVX720Com com;
    SettingsStore store{dir.filePath("s.ini")};
    StringTable strings;
    NullView view;
    Link link{s, com, store, strings, view, view};
    MeteredLine* line = nullptr;
};

// Line limit of what was sent and received: 10 bits a byte plus the turnaround per frame.
double limitSeconds(const MeteredLine& m, int baud, double turnaroundMs) {
    return double(m.sent + m.received) * 10.0 / baud + double(m.frames) * turnaroundMs / 1000.0;
}

void linkRun(int baud, int turnaroundMs, const QString& channels) {
    QTemporaryDir dir;
    const QString link = dir.filePath("line");
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{"--link", link, "--baud", QString::number(baud), "--turnaround-ms", QString::number(turnaroundMs)};
    if (channels == "all") args << "--all";
    else args << "--channels" << channels;
    tool.start(QStringLiteral(QVX720_SIM_TOOL), args);
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo(link).exists() && wait.elapsed() < 5000) QThread::msleep(5);

    Rig r;
    fillParaAddr(r.s);
    r.com.setDeviceFactory([&r](const QString& dev) {
        auto m = std::make_unique<MeteredLine>(std::make_unique<SerialTransport>(dev));
        r.line = m.get();
        return m;
    });
    qputenv("QVX720_COM1", link.toLocal8Bit());
    r.com.Comm_SetPort("COM1");
    r.com.Comm_SetSpeed(QString::number(baud));
    r.com.Comm_SetTimeOut(100);
    r.com.Comm_SetOption(true);
    if (r.com.Comm_PortOpen() != -1 || !r.line) {
        std::printf("cannot open the simulator's line at %d baud\n", baud);
        return;
    }
    // Scan.
    auto t = Clock::now();
    r.link.Setdata_read();
    double secs = std::chrono::duration<double>(Clock::now() - t).count();
    int present = 0;
    for (int ch = 0; ch < kChannels; ++ch) present += r.s.NoConnect(ch) == 0;
    const int absent = kChannels - present;
    // Absent addresses wait their time-out; the limit counts it too.
    double limit = limitSeconds(*r.line, baud, turnaroundMs) + absent * 0.100 -
                   absent * (11.0 * 10.0 / baud + turnaroundMs / 1000.0);
    std::printf("%6d baud  scan of %2d present channels: %7.2f s, %5lld frames, line limit %7.2f s, ratio %.3f\n",
                baud, present, secs, static_cast<long long>(r.line->frames), limit, limit / secs);
    // One poll cycle: 7 phases over the present channels.
    r.line->sent = r.line->received = r.line->frames = 0;
    const int ticks = 7 * std::max(present, 1);
    t = Clock::now();
    for (int i = 0; i < ticks; ++i) r.link.Monitor_read();
    secs = std::chrono::duration<double>(Clock::now() - t).count();
    limit = limitSeconds(*r.line, baud, turnaroundMs);
    std::printf("%6d baud  poll cycle of %4d ticks:       %7.2f s, %5lld frames, line limit %7.2f s, ratio %.3f"
                "  (%.1f transactions/s)\n",
                baud, ticks, secs, static_cast<long long>(r.line->frames), limit, limit / secs, ticks / secs);
    tool.terminate();
    tool.waitForFinished(3000);
}

// The program's own time per monitoring tick: Monitor_read minus the time
// inside the line's calls, on the in-process line with no line time.
void tickCost(int ticks) {
    Rig r;
    fillParaAddr(r.s);
    auto bank = sim::makeRealisticBank();
    for (int ch = 0; ch < kChannels; ++ch)
        if (!bank->present(ch)) bank->setChannel(ch, sim::plainChannel(ch));
    sim::SimLineOptions o;
    o.lineTime = false;
    r.com.setSimulateAllPorts(true);
    r.com.setSimulatedLine([&r, bank, o] {
        auto m = std::make_unique<MeteredLine>(std::make_unique<sim::SimTransport>(bank, o));
        r.line = m.get();
        return m;
    });
    r.com.Comm_SetOption(true);
    r.com.Comm_PortOpen();
    r.link.Setdata_read();
    std::vector<double> own, whole;
    own.reserve(ticks);
    whole.reserve(ticks);
    for (int i = 0; i < ticks; ++i) {
        r.line->inside = {};
        const auto t = Clock::now();
        r.link.Monitor_read();
        const auto d = Clock::now() - t;
        whole.push_back(std::chrono::duration<double, std::micro>(d).count());
        own.push_back(std::chrono::duration<double, std::micro>(d - r.line->inside).count());
    }
    std::sort(own.begin(), own.end());
    std::sort(whole.begin(), whole.end());
    std::printf("monitoring tick, 95 present channels, %d ticks: program's own time median %.2f us (p99 %.2f us); "
                "with the in-process transaction %.2f us\n",
                ticks, own[own.size() / 2], own[own.size() * 99 / 100], whole[whole.size() / 2]);
}


struct VirtualScan {
    qint64 ms = 0;
    Link::LineCheckCount checks;
    int present = 0;
};

// A rig on the virtual line: the link opened at baud with the time-out
// given, by its link check when Ch01 is there, else as it stands.
struct VirtualRig {
    sim::VirtualLine line;
    Rig r;
    VirtualRig(const std::vector<int>& there, int baud, int timeoutMs, int turnaround) : line(turnaround) {
        fillParaAddr(r.s);
        for (int ch : there) line.bank().setChannel(ch, sim::plainChannel(ch));
        r.com.setClock(line.clock());
        r.com.setSimulateAllPorts(true);
        r.com.setSimulatedLine(line.factory());
        r.com.Comm_SetOption(true);
        r.com.Comm_SetTimeOut(timeoutMs);
        r.s.Time_Count = 0;  // the time-out given here, not a stored choice
        if (std::find(there.begin(), there.end(), 0) != there.end()) {
            r.link.Link_open("COM1", QString::number(baud));
        } else {
            r.com.Comm_SetSpeed(QString::number(baud));
            r.com.Comm_PortOpen();
        }
    }
    // The start-up scan, one step after the other; its line time (paced:
    // with the pauses the run loop keeps between steps).
    qint64 scan(bool paced = false) {
        const qint64 start = line.now();
        r.s.Write_Request.Com_State = Com_FirstRead;
        while (r.s.Write_Request.Com_State == Com_FirstRead) {
            if (paced) line.advance(r.link.msUntilNextTick());
            r.link.Timer4_Timer();
        }
        return line.now() - start;
    }
};

// A start-up scan on the virtual clock, after the link check; silentAtFrame:
// the line goes silent for silentMs from the n-th frame to channel silentCh.
VirtualScan virtualScan(const std::vector<int>& there, int baud, int timeoutMs, int turnaround,
                        int silentCh = -1, int silentAtFrame = 0, qint64 silentMs = 0) {
    VirtualRig v(there, baud, timeoutMs, turnaround);
    int frames = 0;
    if (silentCh >= 0)
        v.line.setFrameHook([&](const proto::Request& req) {
            if (proto::channelOfAddress(req.address) == silentCh && ++frames == silentAtFrame)
                v.line.silence(v.line.now(), silentMs);
        });
    VirtualScan out;
    out.ms = v.scan();
    out.checks = v.r.link.lineChecks();
    for (int ch = 0; ch < kChannels; ++ch) out.present += v.r.s.NoConnect(ch) == 0;
    return out;
}

// Polling ten controllers (addresses 0-9) found by the scan, five of them
// then switched off: a round's time (pauses and checks included) against
// the sum of its poll transactions (the time-outs of the silent, the
// exchanges of the answering), over rounds after the first few.
double pollCost(int baud, int timeoutMs, int turnaround, int warmRounds = 3, int rounds = 14) {
    VirtualRig v({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, baud, timeoutMs, turnaround);
    v.scan();
    for (int ch : {1, 3, 5, 7, 9}) v.line.switchController(ch, false);
    QVX720_INC& s = v.r.s;
    qint64 measuredFrom = 0, polled = 0;
    int round = 0;
    while (round < warmRounds + rounds) {
        // The run loop's pause: what the link asks, 1 ms at least.
        v.line.advance(std::clamp<qint64>(v.r.link.msUntilNextTick(), 1, timeoutMs));
        const PollCursor before = s.Poll_Cursor;
        const std::size_t first = v.line.exchanges().size();
        v.r.link.Timer4_Timer();
        const bool poll = before.Poll_Ch != s.Poll_Cursor.Poll_Ch || before.Poll_Phase != s.Poll_Cursor.Poll_Phase;
        if (round >= warmRounds && poll)
            for (std::size_t i = first; i < v.line.exchanges().size(); ++i) {
                const auto& x = v.line.exchanges()[i];
                polled += x.endedAt - x.sentAt;
            }
        if (poll && s.Poll_Cursor.Poll_Ch == 0 && ++round == warmRounds) measuredFrom = v.line.now();
    }
    return double(v.line.now() - measuredFrom) / double(std::max<qint64>(polled, 1));
}

void checkCosts(int turnaround) {
    const std::vector<int> sparse{0, 7, 19, 33, 48, 61, 77, 90};
    std::vector<int> full(kChannels);
    for (int ch = 0; ch < kChannels; ++ch) full[std::size_t(ch)] = ch;
    for (int baud : {19200, 9600})
        for (const auto& [name, there] : {std::pair{"8 controllers", sparse}, std::pair{"95 controllers", full}})
            for (int t : {100, 1000, 4000}) {
                const VirtualScan v = virtualScan(there, baud, t, turnaround);
                std::printf("%6d baud  scan of %s at %4d ms: %8.2f s, %3llu line checks (%6.2f s), "
                            "ratio to the scan without them %.4f\n",
                            baud, name, t, v.ms / 1000.0, static_cast<unsigned long long>(v.checks.checks),
                            v.checks.ms / 1000.0, double(v.ms) / double(v.ms - v.checks.ms));
            }
    for (int baud : {19200, 9600})
        for (int t : {100, 300, 1000})
            std::printf("%6d baud  polling 10 controllers, 5 off, at %4d ms: ratio to their time-outs and "
                        "answers %.4f\n",
                        baud, t, pollCost(baud, t, turnaround));
    for (int t : {1000, 4000}) {
        const VirtualScan quiet = virtualScan({5}, 19200, t, turnaround);
        const VirtualScan silent = virtualScan({5}, 19200, t, turnaround, 5, 4, 3000);
        std::printf(" 19200 baud  one controller at %4d ms: scan %7.2f s, with a 3-s silence from its 4th frame "
                    "%7.2f s (%+.2f s), %d present\n",
                    t, quiet.ms / 1000.0, silent.ms / 1000.0, (silent.ms - quiet.ms) / 1000.0, silent.present);
    }
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList bauds{"19200", "9600"};
    int turnaround = 2;
    int ticks = 20000;
    QString channels = "all";
    bool checksOnly = false;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); ++i) {
        if (a[i] == "--bauds") bauds = a[++i].split(',');
        else if (a[i] == "--turnaround-ms") turnaround = a[++i].toInt();
        else if (a[i] == "--ticks") ticks = a[++i].toInt();
        else if (a[i] == "--channels") channels = a[++i];
    }
    checksOnly = a.contains(QStringLiteral("--checks-only"));
    if (!checksOnly) {
        tickCost(ticks);
        for (const QString& b : bauds) linkRun(b.toInt(), turnaround, channels);
    }
    checkCosts(turnaround);
    return 0;
}
