// Histories of the line on the virtual clock, drawn from a seed: a line of
// controllers, faults at any moment or frame (switched off and on, the whole
// line silent, alone or in quick succession, the device pulled, also into a
// silence, replies late, damaged, cut or after noise, a controller deaf to
// its probe, the program ended in a transfer), run through the start-up
// scan, polling, a data clear with its rescan and a transfer, with the
// logging file and the trend chart ticking on their grids. After every step
// the program is held against what the simulated line's own log says
// happened: who heard what, which replies came, when the line was out.
//
//   QVX720_TRUTH_HISTORIES=N   histories drawn (default 500)
//   QVX720_TRUTH_FROM=S        the first seed drawn (default 1373503488)
//   QVX720_TRUTH_SEED=S        that seed alone, with its story
//   QVX720_TRUTH_STORY=1       the named histories' stories besides
//   QVX720_TRUTH_FRAMES=A,B    every frame sent from t=A to t=B in the story
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "chart_engine.h"
#include "link.h"
#include "link_fixture.h"
#include "pv_logging.h"
#include "realistic_mix.h"
#include "transfer.h"
#include "value_format.h"
#include "virtual_line.h"

namespace qvx::test {
namespace {

using sim::LineExchange;
using sim::Unheard;
using sim::VirtualLine;

// ---------------------------------------------------------------- what the harness assumes of the link

bool commErrorShown(const RecordingView& v) { return v.commError; }
// A panel shows a measured PV of a present channel whose PV is current.
bool panelShowsPv(const QVX720_INC& s, int ch) { return s.present(ch) && s.current(ch, Item::PV); }
bool scanRunning(const QVX720_INC& s) { return s.Write_Request.Com_State == Com_FirstRead; }
bool isPvRead(const LineExchange& x) { return x.command == ' ' && x.item == "0080"; }
bool isClearCommand(const LineExchange& x) { return x.command == 'P' && x.item == kProbeItem && x.data == kClearCode; }
// The run loop's pause before the next tick: what the link asks, a
// millisecond at least and a time-out at most.
qint64 runLoopWait(const Link& link, const QVX720Com& com) {
    return std::clamp<qint64>(link.msUntilNextTick(), 1, std::max(1, com.timeOut()));
}
// The run loop after a tick: the box goes once a tick ends with a reply.
void afterTick(const QVX720_INC& s, RecordingView& v) {
    if (!s.NoReply_flg) v.commError = false;
}

// The link on the virtual line at baud and the time-out given, opened by its
// link check when Ch01 is there, else as it stands.
void wire(LinkRig& r, VirtualLine& line, int baud, int timeoutMs, bool ch01) {
    r.com.Comm_PortClose();
    r.com.setClock(line.clock());
    r.com.setSimulatedLine(line.factory());
    r.com.Comm_SetTimeOut(timeoutMs);
    r.com.Comm_SetOption(true);  // as the program sets it: a late reply to another frame is dropped
    r.s.Time_Count = 0;
    for (int ch = 0; ch < kChannels; ++ch) r.s.NoConnect(ch) = 1;
    if (ch01) {
        r.link.Link_open("COM1", QString::number(baud));
    } else {
        r.com.Comm_SetSpeed(QString::number(baud));
        r.com.Comm_PortOpen();
    }
}

// ---------------------------------------------------------------- histories

enum class Phase { Scan, Poll1, Clear, Poll2, Transfer, Poll3, End, Open };
const char* phaseName(Phase p) {
    static const char* n[] = {"scan", "poll", "data clear", "poll", "transfer", "poll", "end", "link check"};
    return n[int(p)];
}

struct Event {
    // Off, On: controllers switched; Silence: the whole line; Pull: the
    // device; Slow: replies late within their wait; Reply: the reply to the
    // frame spoilt; PullInSilence: the device out inside a silence and back
    // before it ends; Flaps: short silences a moment apart; Deaf: a
    // controller that never answers its probe; End: the program ends.
    enum class Kind { Off, On, Silence, Pull, Slow, Reply, PullInSilence, Flaps, Deaf, End } kind = Kind::Off;
    Phase phase = Phase::Poll1;
    // When: offset ms after the phase began, or at a frame of the phase:
    // the nth to channel frameCh (-1 any) with command cmd (0 any) and item
    // (empty any); afterMiss: the frame that follows the nth miss.
    qint64 offset = 0;
    bool atFrame = false;
    int frameCh = -1;
    char cmd = 0;
    std::string item;
    bool afterMiss = false;
    int nth = 1;
    std::vector<int> chs;  // Off, On, Deaf; Slow: chs[0]
    qint64 ms = 0;         // Silence, Pull, PullInSilence: how long, from the moment (+ startIn)
    qint64 startIn = 0;
    int delayMs = 0;  // Slow; Reply: how late
    int count = 1;
    sim::ReplyFault fault = sim::ReplyFault::None;
    qint64 pullFrom = 0, pullMs = 0;  // PullInSilence: into the silence
    std::vector<qint64> spans;        // Flaps: gap, length, gap, length ...
};

struct History {
    std::string name;
    quint64 seed = 0;
    int baud = 19200;
    int timeoutMs = 1000;
    std::vector<int> controllers;
    std::vector<Event> events;
    qint64 pollMs[3] = {20000, 20000, 20000};
    int logIndex = 0;      // 10 s
    int chartCycleS = 2;
};

std::string describe(const Event& e) {
    std::ostringstream o;
    static const char* kinds[] = {"off", "on", "silence", "pull", "slow", "reply", "pull in a silence", "flaps",
                                  "deaf to its probe", "end"};
    static const char* faults[] = {"", "damaged", "cut", "noisy", "late"};
    o << kinds[int(e.kind)];
    if (e.kind == Event::Kind::Reply) o << ' ' << faults[int(e.fault)];
    if (!e.chs.empty()) {
        o << " Ch";
        for (int c : e.chs) o << ' ' << c + 1;
    }
    if (e.ms) o << ' ' << e.ms << " ms";
    if (e.kind == Event::Kind::PullInSilence) o << " (out from +" << e.pullFrom << " ms for " << e.pullMs << " ms)";
    if (e.kind == Event::Kind::Flaps) {
        o << " (gap/length";
        for (qint64 v : e.spans) o << ' ' << v;
        o << ')';
    }
    if (e.kind == Event::Kind::Slow || (e.kind == Event::Kind::Reply && e.delayMs)) o << " by " << e.delayMs << " ms";
    if (e.kind == Event::Kind::Slow) o << " x" << e.count;
    o << " in " << phaseName(e.phase);
    if (!e.atFrame) o << " +" << e.offset << " ms";
    else if (e.afterMiss) o << " at the frame after miss " << e.nth;
    else o << " at frame " << e.nth << " to " << (e.frameCh < 0 ? std::string("any") : "Ch" + std::to_string(e.frameCh + 1))
           << (e.cmd ? std::string(" '") + e.cmd + "'" : "") << (e.item.empty() ? "" : " " + e.item);
    if (e.startIn) o << " (+" << e.startIn << " ms)";
    return o.str();
}

// The faults a real line has beyond the first draw's, from a stream of their
// own (a seed's first events stay what they were): spoilt replies at any
// kind of frame, the device back into a silence, silences in quick
// succession, a controller deaf to its probe, an end in a transfer; and
// silences aimed where they hurt: the scan's last probes, probes made again,
// slow replies just before.
void drawMore(History& h, quint64 seed) {
    std::mt19937_64 g(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL);
    const auto uni = [&](qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(g); };
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; };
    const int n = int(h.controllers.size());
    const qint64 t = h.timeoutMs;
    const auto anyPhase = [&] { return Phase(uni(0, 5)); };
    const auto scanOrClear = [&] { return chance(0.5) ? Phase::Scan : Phase::Clear; };
    const auto onFrame = [](Event& e, int ch, char cmd, std::string item, int nth) {
        e.atFrame = true;
        e.frameCh = ch;
        e.cmd = cmd;
        e.item = std::move(item);
        e.nth = nth;
    };
    const auto shortSilence = [&] { return chance(0.5) ? uni(200, 3000) : uni(t / 2 + 1, 3 * t); };
    bool ended = false;
    const int events = int(uni(0, 4));
    for (int i = 0; i < events; ++i) {
        Event e;
        int k = int(uni(0, 19));
        if (k >= 17 && k <= 18 && ended) k = 12;
        if (k <= 5) {
            // A spoilt reply, at a frame of any kind.
            e.kind = Event::Kind::Reply;
            e.phase = anyPhase();
            e.fault = sim::ReplyFault(uni(1, 4));
            if (e.fault == sim::ReplyFault::Late) e.delayMs = int(t + uni(5, 2 * t));
            switch (uni(0, 5)) {
            case 0: onFrame(e, chance(0.5) ? -1 : int(uni(0, kChannels - 1)), ' ', kProbeItem, int(uni(1, 40))); break;
            case 1: onFrame(e, -1, 'P', kProbeItem, int(uni(1, 6))); break;  // clear or scan command
            case 2: onFrame(e, -1, ' ', "0080", int(uni(1, 40))); break;     // a poll or a check
            case 3: onFrame(e, -1, 'P', "", int(uni(1, 80))); break;         // a write
            default:
                e.atFrame = true;  // a check, a probe made again ...
                e.afterMiss = true;
                e.nth = int(uni(1, 6));
                break;
            }
        } else if (k <= 8) {
            e.kind = Event::Kind::PullInSilence;
            e.phase = anyPhase();
            e.ms = chance(0.5) ? uni(2000, 12000) : uni(12000, 45000);
            e.pullFrom = uni(0, e.ms / 2);
            e.pullMs = uni(100, std::max<qint64>(100, e.ms - e.pullFrom - 100));
            if (chance(0.4)) onFrame(e, -1, 0, "", int(uni(1, 30)));
            else e.offset = uni(0, 20000);
        } else if (k <= 11) {
            e.kind = Event::Kind::Flaps;
            e.phase = anyPhase();
            for (int f = int(uni(2, 6)); f > 0; --f) {
                e.spans.push_back(uni(20, 1500));
                e.spans.push_back(uni(200, 3000));
            }
            if (chance(0.5)) onFrame(e, -1, 0, "", int(uni(1, 30)));
            else e.offset = uni(0, 20000);
        } else if (k <= 16) {
            // Silences aimed where they hurt.
            e.kind = Event::Kind::Silence;
            e.ms = shortSilence();
            e.phase = scanOrClear();
            switch (uni(0, 2)) {
            case 0: onFrame(e, int(uni(std::max(0, kChannels - 16), kChannels - 1)), ' ', kProbeItem, int(uni(1, 2))); break;
            case 1:
                e.atFrame = true;  // a probe made again, a check
                e.afterMiss = true;
                e.nth = int(uni(1, 8));
                break;
            default: {
                // Slow replies just before a silence.
                Event slow;
                slow.kind = Event::Kind::Slow;
                slow.phase = e.phase;
                slow.chs = {h.controllers[std::size_t(uni(0, n - 1))]};
                slow.delayMs = int(uni(1, std::max<qint64>(1, t - 60)));
                slow.count = int(uni(3, 30));
                onFrame(slow, -1, 0, "", int(uni(1, 20)));
                h.events.push_back(slow);
                onFrame(e, -1, 0, "", slow.nth + int(uni(1, 12)));
                break;
            }
            }
            if (chance(0.3)) e.startIn = uni(0, t);
        } else if (k <= 18) {
            e.kind = Event::Kind::End;
            e.phase = Phase::Transfer;
            ended = true;
            if (chance(0.5)) onFrame(e, -1, 'P', "", int(uni(1, 60 * std::min(n, 4))));
            else e.offset = uni(0, 4000);
        } else {
            e.kind = Event::Kind::Deaf;
            e.phase = Phase::Scan;
            e.chs = {h.controllers[std::size_t(uni(0, n - 1))]};
        }
        h.events.push_back(e);
    }
}

// Slow replies of a controller, then a silence over the probes of the
// addresses after it, with another controller among them: the scan's
// checks must not take their measure from the slow replies. From a stream
// of its own, so the draws before stay what they were.
void drawSlowBeforeSilence(History& h, quint64 seed) {
    std::mt19937_64 g(seed * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL);
    const auto uni = [&](qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(g); };
    if (uni(0, 3) != 0) return;
    std::vector<std::pair<int, int>> pairs;  // a controller and one a few addresses after it
    for (std::size_t i = 0; i + 1 < h.controllers.size(); ++i)
        if (h.controllers[i + 1] - h.controllers[i] <= 4) pairs.emplace_back(h.controllers[i], h.controllers[i + 1]);
    if (pairs.empty()) return;
    const auto [slowCh, next] = pairs[std::size_t(uni(0, qint64(pairs.size()) - 1))];
    const qint64 t = h.timeoutMs;
    const qint64 span = std::max<qint64>(t + 100, 40 * (300000 / h.baud));
    Event slow;
    slow.kind = Event::Kind::Slow;
    slow.phase = uni(0, 1) ? Phase::Scan : Phase::Clear;
    slow.chs = {slowCh};
    slow.delayMs = int(uni(std::max<qint64>(1, t / 3), std::max<qint64>(1, t - 60)));
    slow.count = 200;
    Event silence;
    silence.kind = Event::Kind::Silence;
    silence.phase = slow.phase;
    silence.atFrame = true;
    silence.frameCh = slowCh + 1;
    silence.cmd = ' ';
    silence.item = kProbeItem;
    const qint64 covers = std::max<qint64>(span, (next - slowCh) * (t + 20));
    silence.ms = uni(covers + 1, covers + t);
    h.events.push_back(slow);
    h.events.push_back(silence);
}

// A silence from one of the walk's last probes until after its end, short
// enough that no check falls inside the walk: only the check that decides
// the last probes meets it. From a stream of its own.
void drawWalkEndSilence(History& h, quint64 seed) {
    std::mt19937_64 g(seed * 0xA0761D6478BD642FULL + 0xE7037ED1A0B428DBULL);
    const auto uni = [&](qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(g); };
    if (uni(0, 2) != 0) return;
    const qint64 t = h.timeoutMs;
    const qint64 probe = t + 15;
    const qint64 span = std::max<qint64>(t, 40 * (300000 / h.baud));
    const int last = h.controllers.back();
    const int runs = int(std::max<qint64>(1, (span - 100) / probe));  // probes that fit in a span
    if (last < kChannels - runs) return;
    Event e;
    e.kind = Event::Kind::Silence;
    e.phase = uni(0, 1) ? Phase::Scan : Phase::Clear;
    e.atFrame = true;
    e.frameCh = int(uni(kChannels - runs, last));
    e.cmd = ' ';
    e.item = kProbeItem;
    e.ms = (kChannels - e.frameCh) * probe + uni(t, 3 * t);
    h.events.push_back(e);
}

History draw(quint64 seed) {
    std::mt19937_64 g(seed);
    const auto uni = [&](qint64 a, qint64 b) { return std::uniform_int_distribution<qint64>(a, b)(g); };
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; };
    History h;
    h.seed = seed;
    h.name = "seed " + std::to_string(seed);
    h.baud = chance(0.5) ? 9600 : 19200;
    static const int kTimeouts[] = {100, 150, 200, 300, 500, 1000, 2000, 4000};
    h.timeoutMs = chance(0.7) ? kTimeouts[uni(0, 7)] : int(uni(100, 4000));
    const double size = std::uniform_real_distribution<double>(0, 1)(g);
    const int n = size < 0.12 ? 1 : size < 0.7 ? int(uni(2, 10)) : size < 0.92 ? int(uni(11, 40)) : int(uni(41, 95));
    std::vector<int> all(kChannels);
    for (int ch = 0; ch < kChannels; ++ch) all[std::size_t(ch)] = ch;
    std::shuffle(all.begin(), all.end(), g);
    h.controllers.assign(all.begin(), all.begin() + n);
    if (chance(0.5) && std::find(h.controllers.begin(), h.controllers.end(), 0) == h.controllers.end())
        h.controllers.back() = 0;
    std::sort(h.controllers.begin(), h.controllers.end());
    h.logIndex = chance(0.7) ? 0 : 1;
    h.chartCycleS = int(uni(1, 5));
    for (qint64& p : h.pollMs) p = uni(3, 40) * 1000;
    const int events = int(uni(0, 6));
    for (int i = 0; i < events; ++i) {
        Event e;
        e.phase = Phase(uni(0, 5));
        const qint64 phaseMs = e.phase == Phase::Scan ? qint64(kChannels - n) * h.timeoutMs : 20000;
        if (chance(0.45)) {
            e.atFrame = true;
            e.afterMiss = chance(0.35);
            e.nth = int(uni(1, e.afterMiss ? 4 : 30));
            if (!e.afterMiss && chance(0.6)) e.frameCh = int(uni(0, kChannels - 1));
            if (!e.afterMiss && chance(0.3)) e.cmd = chance(0.5) ? ' ' : 'P';
            if (e.cmd == ' ' && chance(0.5)) e.item = kProbeItem;
        } else {
            e.offset = uni(0, std::max<qint64>(phaseMs, 1000));
        }
        const int k = int(uni(0, 9));
        const auto someControllers = [&] {
            std::vector<int> c = h.controllers;
            std::shuffle(c.begin(), c.end(), g);
            c.resize(std::size_t(chance(0.5) ? 1 : uni(1, n)));
            return c;
        };
        if (k <= 3) {
            e.kind = Event::Kind::Off;
            e.chs = someControllers();
            if (chance(0.6)) {  // and back later
                Event on = e;
                on.kind = Event::Kind::On;
                on.atFrame = false;
                on.phase = Phase(std::min<qint64>(5, qint64(e.phase) + uni(0, 2)));
                on.offset = uni(0, 30000);
                h.events.push_back(on);
            }
        } else if (k <= 6) {
            e.kind = Event::Kind::Silence;
            e.ms = chance(0.4) ? uni(h.timeoutMs / 4 + 1, 2 * h.timeoutMs) : chance(0.8) ? uni(1000, 8000) : uni(8000, 60000);
            e.startIn = chance(0.3) ? uni(0, h.timeoutMs) : 0;
        } else if (k <= 8) {
            e.kind = Event::Kind::Pull;
            e.ms = chance(0.5) ? uni(100, 5000) : uni(5000, 60000);
            e.startIn = chance(0.4) ? uni(0, h.timeoutMs) : 0;
        } else {
            e.kind = Event::Kind::Slow;
            e.chs = {h.controllers[std::size_t(uni(0, n - 1))]};
            // Inside the time-out, with room for the reply itself.
            e.delayMs = int(uni(1, std::max<qint64>(1, h.timeoutMs - 60)));
            e.count = int(uni(1, 20));
        }
        h.events.push_back(e);
    }
    drawMore(h, seed);
    drawSlowBeforeSilence(h, seed);
    drawWalkEndSilence(h, seed);
    return h;
}

// ---------------------------------------------------------------- the run

struct Failure {
    char check;
    Phase phase;
    qint64 at;
    std::string what;
};

class Runner {
public:
    explicit Runner(const History& h) : h_(h) {}
    std::vector<Failure> run();
    // The story; QVX720_TRUTH_FRAMES=FROM,TO adds every frame sent then.
    std::string story() const {
        std::ostringstream o;
        o << story_.str();
        const QList<QByteArray> span = qgetenv("QVX720_TRUTH_FRAMES").split(',');
        if (span.size() == 2)
            for (const LineExchange& x : line_.exchanges())
                if (x.sentAt >= span[0].toLongLong() && x.sentAt <= span[1].toLongLong())
                    o << "    t=" << x.sentAt << ".." << x.endedAt << " Ch" << x.channel + 1 << " '" << x.command
                      << "' " << x.item << (x.data.empty() ? "" : " " + x.data) << ": " << sim::unheardName(x.why)
                      << "\n";
        return o.str();
    }

private:
    // ---- driving
    void fire(Event& e);
    void hook(const proto::Request& r);
    void enter(Phase p);
    // One tick of the link as the run loop gives it, the timers that fall
    // due before it first; then every check.
    void step();
    void fireTimers(qint64 upTo, bool atDue);
    bool runUntil(const std::function<bool()>& done, qint64 limitMs);
    // ---- the truth, from the line's own log
    void learn();
    bool missedSince(int ch) const;
    bool readStale(int ch) const;
    // An outage the program must know of by now began after t: the device
    // pulled and met by a frame; a silence in which every controller that
    // had replied before it has had a frame lost (then nobody is left to
    // ask), a frame or two ago; a span of the line out (silences and pulls
    // that touch, merged) longer than the program needs to tell any.
    bool longOutageAfter(qint64 t) const;
    // Per silence of the line's history: the controllers that had replied
    // when it began, those that have lost a frame in it, and from when the
    // program must know it.
    struct SilenceSeen {
        bool seen = false;
        std::set<int> answered, lost;
        qint64 knownAt = VirtualLine::kNever;
    };
    std::vector<SilenceSeen> silencesSeen_;
    void seeSilence(const LineExchange& x);
    // The span of the line out that covers now, from when; -1 when none.
    qint64 outSince() const;
    // How long the line may be out before "Communication error" must show:
    // a time-out for each controller it may ask first, and a check span.
    qint64 mustTellMs() const;
    bool commErrorAllowed() const;
    // ---- checks
    // The first failure of each check (and kind) is kept.
    void fail(char check, const std::string& what, const std::string& kind = {});
    void checkScan(qint64 from, const char* which);
    void checkCleared(qint64 from);
    // lineOut: the end gave up on a line that was out.
    void checkChains(qint64 from, bool lineOut = false);
    void scanHangs(const char* which, qint64 from);
    void checkStep();
    void logTick();
    void chartTick();
    void checkValueOf(char check, int ch, const QString& text, const char* where);

    const History& h_;
    std::vector<Event> events_;
    std::ostringstream story_;
    std::vector<Failure> failures_;
    std::set<std::string> failed_;
    Phase phase_ = Phase::Open;
    // Frames of the phase by event, and misses, for events at a frame.
    std::map<std::size_t, int> frameCount_;
    bool missPending_ = false;
    int missesSeen_ = 0;
    bool endNow_ = false;
    std::set<int> deaf_;

    VirtualLine line_;
    LinkRig* rig_ = nullptr;
    StringTable strings_ = StringTable::builtIn(StringTable::Language::English);
    std::optional<PvLogger> logger_;
    std::optional<chart::PlotState> plot_;
    chart::Selection sel_;
    std::array<QString, kChannels> pvText_, svText_;
    qint64 logDue_ = VirtualLine::kNever, chartDue_ = VirtualLine::kNever, chartMs_ = 0, logItvMs_ = 10000;
    bool rowWritten_ = false;
    std::vector<QStringList> rowValues_;
    // Truth, per channel.
    std::size_t learned_ = 0;
    std::array<int, kChannels> lastFrame_{};  // index+1 of the last exchange
    std::array<qint64, kChannels> pvAt_{}, clearAt_{};
    std::array<int, kChannels> pvRaw_ = [] {
        std::array<int, kChannels> a;
        a.fill(kNotRead);
        return a;
    }();
    static constexpr int kNotRead = -99999;
    std::array<bool, kChannels> everReplied_{};
    std::vector<bool> pollWaits_;  // per frame: the poll waited for a scan or clear
    int lastReplied_ = -1;  // exchange index
    qint64 lastEnded_ = -1;
    qint64 lastSent_ = -1;
    qint64 lastGoneEnd_ = -1;
    qint64 lastTickEnd_ = 0;
    int emptyTicks_ = 0;
    bool stuck_ = false;
    std::size_t opensSeen_ = 0;
};

void Runner::fail(char check, const std::string& what, const std::string& kind) {
    if (!failed_.insert(check + kind).second) return;  // the first of each kind tells
    failures_.push_back({check, phase_, line_.now(), what});
    story_ << "  t=" << line_.now() << " FAILED (" << check << ") " << what << "\n";
    // The frames that led to it.
    const auto& xs = line_.exchanges();
    for (std::size_t i = xs.size() > 8 ? xs.size() - 8 : 0; i < xs.size(); ++i)
        story_ << "      t=" << xs[i].sentAt << ".." << xs[i].endedAt << " Ch" << xs[i].channel + 1 << " '"
               << xs[i].command << "' " << xs[i].item << (xs[i].data.empty() ? "" : " " + xs[i].data) << ": "
               << sim::unheardName(xs[i].why) << (xs[i].stale ? " (a late reply to an earlier frame)" : "") << "\n";
}

void Runner::fire(Event& e) {
    VirtualLine& l = line_;
    story_ << "  t=" << l.now() << " " << describe(e) << "\n";
    const qint64 from = l.now() + e.startIn;
    switch (e.kind) {
    case Event::Kind::Off:
    case Event::Kind::On:
        for (int ch : e.chs) l.switchController(ch, e.kind == Event::Kind::On);
        break;
    case Event::Kind::Silence: l.silence(from, e.ms); break;
    case Event::Kind::Pull: l.pull(from, e.ms); break;
    case Event::Kind::Slow: l.slow(e.chs.at(0), e.delayMs, e.count); break;
    case Event::Kind::Reply: l.faultNextReply(e.fault, e.delayMs); break;
    case Event::Kind::PullInSilence:
        l.silence(from, e.ms);
        l.pull(from + e.pullFrom, e.pullMs);
        break;
    case Event::Kind::Flaps: {
        qint64 t = from;
        for (std::size_t i = 0; i + 1 < e.spans.size(); i += 2) {
            t += e.spans[i];
            l.silence(t, e.spans[i + 1]);
            t += e.spans[i + 1];
        }
        break;
    }
    case Event::Kind::Deaf:
        for (int ch : e.chs) {
            sim::Fault f;
            f.kind = sim::FaultKind::Silence;
            f.channel = ch;
            f.command = ' ';
            f.item = kProbeItem;
            l.bank().addFault(f);
            deaf_.insert(ch);
        }
        break;
    case Event::Kind::End: endNow_ = true; break;
    }
}

void Runner::hook(const proto::Request& r) {
    const int ch = proto::channelOfAddress(r.address);
    const bool afterMiss = missPending_;
    missPending_ = false;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        Event& e = events_[i];
        if (!e.atFrame || e.phase != phase_) continue;
        bool match;
        if (e.afterMiss) {
            match = afterMiss && missesSeen_ == e.nth;
        } else {
            match = (e.frameCh < 0 || e.frameCh == ch) && (!e.cmd || e.cmd == r.command) &&
                    (e.item.empty() || e.item == r.item) && ++frameCount_[i] == e.nth;
        }
        if (match) fire(e);
    }
}

void Runner::enter(Phase p) {
    phase_ = p;
    missesSeen_ = 0;
    frameCount_.clear();
    story_ << "  t=" << line_.now() << " -- " << phaseName(p) << "\n";
    for (Event& e : events_)
        if (!e.atFrame && e.phase == p) line_.at(line_.now() + e.offset, [this, &e] { fire(e); });
}

void Runner::learn() {
    const auto& xs = line_.exchanges();
    for (; learned_ < xs.size(); ++learned_) {
        const LineExchange& x = xs[learned_];
        // A check while the poll waits for a scan or clear (what the window
        // shows as under way when the frame went out) tells the line only:
        // its reading is the controller's, but no record may hold it.
        const bool recorded = learned_ < pollWaits_.size() && !pollWaits_[learned_];
        lastEnded_ = std::max(lastEnded_, x.endedAt);
        lastSent_ = std::max(lastSent_, x.sentAt);
        if (x.why == Unheard::Gone) lastGoneEnd_ = std::max(lastGoneEnd_, x.endedAt);
        if (x.channel < 0 || x.channel >= kChannels) continue;
        const auto c = std::size_t(x.channel);
        lastFrame_[c] = int(learned_) + 1;
        if (isClearCommand(x)) clearAt_[c] = x.sentAt;
        if (x.replied()) {
            lastReplied_ = int(learned_);
            everReplied_[c] = true;
        }
        if (x.why == Unheard::Silent) seeSilence(x);
        if (x.answered() && isPvRead(x) && recorded) {
            pvAt_[c] = x.endedAt;
            pvRaw_[c] = proto::parseHex4(x.replyData).value_or(-32768);
        }
        if (!x.answered()) {
            ++missesSeen_;
            missPending_ = true;
        }
    }
}

bool Runner::missedSince(int ch) const {
    const int i = lastFrame_[std::size_t(ch)];
    return i > 0 && !line_.exchanges()[std::size_t(i - 1)].replied();
}

qint64 Runner::mustTellMs() const {
    const qint64 frame = std::max<qint64>(h_.timeoutMs, kClearTimeoutMs) + Link::stepGapMs(h_.timeoutMs);
    const qint64 span = std::max<qint64>(h_.timeoutMs, 40 * (300000 / h_.baud));
    return (qint64(h_.controllers.size()) + 3) * frame + span;
}

// The spans of the line out: silences and pulls, merged where they touch.
std::vector<sim::Span> outSpans(const VirtualLine& l) {
    std::vector<sim::Span> all = l.silences();
    all.insert(all.end(), l.outages().begin(), l.outages().end());
    std::sort(all.begin(), all.end(), [](const sim::Span& a, const sim::Span& b) { return a.from < b.from; });
    std::vector<sim::Span> merged;
    for (const sim::Span& s : all) {
        if (!merged.empty() && s.from <= merged.back().to) merged.back().to = std::max(merged.back().to, s.to);
        else merged.push_back(s);
    }
    return merged;
}

void Runner::seeSilence(const LineExchange& x) {
    const auto& qs = line_.silences();
    silencesSeen_.resize(qs.size());
    const qint64 frame = std::max<qint64>(h_.timeoutMs, kClearTimeoutMs) + Link::stepGapMs(h_.timeoutMs);
    for (std::size_t i = 0; i < qs.size(); ++i) {
        if (!qs[i].overlaps(x.sentAt, x.endedAt)) continue;
        SilenceSeen& q = silencesSeen_[i];
        if (!q.seen) {
            q.seen = true;
            // Those the program may ask: every controller that has replied.
            for (int ch = 0; ch < kChannels; ++ch)
                if (everReplied_[std::size_t(ch)]) q.answered.insert(ch);
        }
        q.lost.insert(x.channel);
        if (q.knownAt == VirtualLine::kNever && !q.answered.empty() &&
            std::includes(q.lost.begin(), q.lost.end(), q.answered.begin(), q.answered.end()))
            q.knownAt = x.sentAt + 3 * frame;  // its own wait, and a check of one that missed
    }
}

bool Runner::longOutageAfter(qint64 t) const {
    const qint64 now = line_.now();
    const auto& qs = line_.silences();
    for (std::size_t i = 0; i < silencesSeen_.size(); ++i)
        if (qs[i].from >= t && silencesSeen_[i].knownAt <= now) return true;
    // The device pulled, once a frame or an attempt to open met it.
    const auto& opens = line_.openAttempts();
    for (const sim::Span& p : line_.outages())
        if (p.from >= t && p.from <= now &&
            (lastGoneEnd_ >= p.from || lastSent_ > p.from || (!opens.empty() && opens.back() >= p.from)))
            return true;
    for (const sim::Span& o : outSpans(line_))
        if (o.from >= t && std::min(now, o.to) - o.from > mustTellMs()) return true;
    return false;
}

qint64 Runner::outSince() const {
    const qint64 now = line_.now();
    for (const sim::Span& o : outSpans(line_))
        if (o.covers(now)) return o.from;
    return -1;
}

bool Runner::readStale(int ch) const {
    // Read before its clear command, or before an outage the program must
    // have met.
    const qint64 at = pvAt_[std::size_t(ch)];  // 0: never read
    return clearAt_[std::size_t(ch)] > at || longOutageAfter(at);
}

bool Runner::commErrorAllowed() const {
    const VirtualLine& l = line_;
    const auto& xs = l.exchanges();
    if (l.goneAt(l.now())) return true;
    // Since the last reply: the device pulled (the line is heard again only
    // by a reply), or a frame lost to a silence.
    const qint64 since = lastReplied_ < 0 ? -1 : xs[std::size_t(lastReplied_)].sentAt;
    if (l.pulledIn(since, l.now())) return true;
    const std::size_t run = std::size_t(lastReplied_ + 1);
    if (run >= xs.size()) return false;
    for (std::size_t i = run; i < xs.size(); ++i)
        if (xs[i].why == Unheard::Silent || xs[i].why == Unheard::Gone) return true;
    // Nobody left to ask: every controller that has replied has missed since.
    for (int ch = 0; ch < kChannels; ++ch)
        if (everReplied_[std::size_t(ch)] && !missedSince(ch)) return false;
    return true;
}

void Runner::checkValueOf(char check, int ch, const QString& text, const char* where) {
    if (text.isEmpty()) return;
    std::ostringstream o;
    if (missedSince(ch)) {
        const auto& x = line_.exchanges()[std::size_t(lastFrame_[std::size_t(ch)] - 1)];
        o << where << " shows Ch" << ch + 1 << " = " << text.toStdString() << " but its frame at t=" << x.sentAt
          << " went unanswered (" << sim::unheardName(x.why) << ")";
        fail(check, o.str(), where);
    } else if (readStale(ch)) {
        o << where << " shows Ch" << ch + 1 << " = " << text.toStdString()
          << " not polled since its clear command or the last long outage (polled at t=" << pvAt_[std::size_t(ch)]
          << ")";
        fail(check, o.str(), where);
    }
}

void Runner::logTick() {
    if (!logger_) return;
    rowWritten_ = false;
    logger_->tick(QStringLiteral("log.csv"));
    const qint64 now = line_.now();
    if (rowWritten_) {
        const QStringList& v = rowValues_.back();
        const QList<int>& cols = logger_->columns();
        for (int i = 0; i < cols.size() && i < v.size(); ++i) {
            const int ch = cols[i];
            checkValueOf('c', ch, v[i], "a logging row");
            QString digits = v[i];
            digits.remove(u'.');
            bool ok = false;
            const int shown = digits.toInt(&ok);
            if (!v[i].isEmpty() && ok && shown != pvRaw_[std::size_t(ch)])
                fail('f', "a logging row holds Ch" + std::to_string(ch + 1) + " = " + v[i].toStdString() +
                              ", the controller's last PV polled is " + std::to_string(pvRaw_[std::size_t(ch)]));
        }
        if (logDue_ > now) fail('b', "a logging row written at t=" + std::to_string(now) + " before its time");
        else logDue_ += logItvMs_;
    }
    if (logDue_ <= now)
        fail('b', "the logging row due at t=" + std::to_string(logDue_) + " not written by t=" + std::to_string(now));
}

void Runner::chartTick() {
    if (!plot_ || chartDue_ > line_.now()) return;
    QVX720_INC& s = rig_->s;
    for (int ch = 0; ch < kChannels; ++ch) {
        pvText_[std::size_t(ch)] = Disp_Data(s, strings_, Item::PV, ch);
        svText_[std::size_t(ch)] = Disp_Data(s, strings_, Item::SV, ch);
    }
    chart::PlotInputs in;
    in.pvValue = &pvText_;
    in.svValue = &svText_;
    in.selection = &sel_;
    in.state = &s;
    in.high = 4000;
    in.low = -200;
    in.yFactor = 4200.0f / 3800.0f;
    std::vector<chart::Stroke> strokes;
    switch (plot_->tick(in, strokes)) {
    case chart::PlotState::Tick::Sampled:
        for (const chart::Stroke& k : strokes)
            if (k.color >= 1 && k.color <= kChannels) checkValueOf('c', k.color - 1, pvText_[std::size_t(k.color - 1)], "a chart PV pen");
        chartDue_ += chartMs_;
        break;
    case chart::PlotState::Tick::Ended:
        plot_.reset();
        chartDue_ = VirtualLine::kNever;
        return;
    case chart::PlotState::Tick::Idle: break;
    }
    if (chartDue_ <= line_.now())
        fail('b', "the chart sample due at t=" + std::to_string(chartDue_) + " not taken by t=" +
                      std::to_string(line_.now()));
}

void Runner::fireTimers(qint64 upTo, bool atDue) {
    // Timers that fall due in an idle gap run at their time; those that fell
    // due during a tick run right after it. The logging clock is asked
    // after every step besides.
    if (!atDue) logTick();
    for (;;) {
        const qint64 due = std::min(logDue_, chartDue_);
        if (due > upTo) break;
        if (atDue) line_.advanceTo(due);
        const qint64 before = logDue_ + chartDue_;
        logTick();
        chartTick();
        if (logDue_ + chartDue_ == before || !atDue) break;
    }
}

void Runner::scanHangs(const char* which, qint64 from) {
    // Only a line that never answers again may keep a scan waiting.
    bool answers = !line_.goneAt(line_.now()) && !line_.silentAt(line_.now());
    bool anyOn = false;
    // (one deaf to its probe is never found, and tells the scan nothing)
    for (int ch : h_.controllers) anyOn = anyOn || (!line_.bank().switchedOff(ch) && !deaf_.count(ch));
    if (stuck_ || (answers && anyOn))
        fail('a', std::string("the ") + which + " still runs after " + std::to_string(line_.now() - from) + " ms");
    else
        story_ << "  t=" << line_.now() << " the " << which << " waits for a line that answers no more\n";
}

void Runner::checkScan(qint64 from, const char* which) {
    // Without the link check's Ch01, a scan that no controller answered
    // cannot tell an empty line from a silent one.
    const auto& xs = line_.exchanges();
    const bool anyAnswered = std::any_of(xs.begin(), xs.end(), [&](const LineExchange& x) { return x.answered(); });
    if (!anyAnswered) return;
    // The README's limit: a silence shorter than the span between two
    // checks of a run of unanswered probes (40 PV polls, or one probe and
    // the pause after it), lying wholly inside it, with no check inside it,
    // cannot be told from empty addresses.
    const qint64 probeMs = h_.timeoutMs + VirtualLine::bytesMs(11, h_.baud) + line_.turnaroundMs();
    const qint64 span = std::max<qint64>(probeMs + Link::stepGapMs(h_.timeoutMs), 40 * (300000 / h_.baud));
    const auto isProbe = [](const LineExchange& x) { return x.command == ' ' && x.item == kProbeItem; };
    const auto untellable = [&](int ch) {
        for (auto x = xs.rbegin(); x != xs.rend() && x->sentAt >= from; ++x) {
            if (x->channel != ch || !isProbe(*x)) continue;
            if (x->why != Unheard::Silent) return false;
            for (const sim::Span& q : line_.silences()) {
                if (!q.overlaps(x->sentAt, x->endedAt)) continue;
                // The line could be silent only once the device was back.
                qint64 heardFrom = q.from;
                for (const sim::Span& p : line_.outages())
                    if (p.to > heardFrom && p.to <= x->sentAt && p.from <= heardFrom + 1) heardFrom = p.to;
                if (q.to - heardFrom > span) return false;
                for (const LineExchange& y : xs) {
                    if (y.why == Unheard::Gone || y.endedAt <= heardFrom || y.sentAt >= q.to) continue;
                    // Every frame the silence met, once the device was back, a probe ...
                    if (!isProbe(y)) return false;
                    // ... and none made again (its address probed unanswered
                    // before in this scan) that the silence outlasted: it is
                    // asked about at once.
                    const bool again = std::any_of(xs.begin(), xs.end(), [&](const LineExchange& z) {
                        return z.channel == y.channel && isProbe(z) && z.sentAt >= from && z.sentAt < y.sentAt &&
                               !z.replied();
                    });
                    if (again && q.to > y.endedAt + Link::stepGapMs(h_.timeoutMs) + 1) return false;
                }
                return true;
            }
            return false;
        }
        return false;
    };
    // A probe's reply lost after it went: twice, or late and never arriving.
    const auto repliesLost = [&](int ch) {
        int lost = 0;
        const LineExchange* last = nullptr;
        for (const LineExchange& x : xs) {
            if (x.channel != ch || x.sentAt < from || !isProbe(x)) continue;
            last = &x;
            lost += x.why == Unheard::Late || x.why == Unheard::Cut;
        }
        return last && (last->why == Unheard::Late || last->why == Unheard::Cut) &&
               (lost >= 2 || (last->why == Unheard::Late && !last->lateSeen));
    };
    for (int ch : h_.controllers) {
        if (!line_.onThroughout(ch, from, line_.now()) || rig_->s.present(ch)) continue;
        if (deaf_.count(ch)) continue;  // presence rests on the probe
        if (repliesLost(ch)) {
            story_ << "  Ch" << ch + 1 << " lost: the replies to its probes were lost on their way\n";
            continue;
        }
        if (untellable(ch)) {
            story_ << "  Ch" << ch + 1 << " lost to a silence shorter than a check span, inside a run of probes\n";
            continue;
        }
        fail('a', std::string("Ch") + std::to_string(ch + 1) + " answered throughout the " + which +
                      " but is absent at its end");
        qint64 lost = -1;
        for (const LineExchange& x : xs)
            if (x.channel == ch && x.sentAt >= from) {
                story_ << "      its frame t=" << x.sentAt << ".." << x.endedAt << " '" << x.command << "' " << x.item
                       << ": " << sim::unheardName(x.why) << "\n";
                if (!x.replied()) lost = x.sentAt;
            }
        // What went out around its last unanswered frame.
        for (const LineExchange& x : xs)
            if (lost >= 0 && x.sentAt >= lost - 2 * h_.timeoutMs && x.sentAt <= lost + 8 * h_.timeoutMs)
                story_ << "        t=" << x.sentAt << ".." << x.endedAt << " Ch" << x.channel + 1 << " '" << x.command
                       << "' " << x.item << ": " << sim::unheardName(x.why) << "\n";
    }
}

void Runner::checkCleared(qint64 from) {
    // Every controller switched on throughout the data clear and present at
    // its end heard a clear command sent during it (one absent that should
    // not be, the scan's check tells).
    for (int ch : h_.controllers) {
        if (!line_.onThroughout(ch, from, line_.now()) || !rig_->s.present(ch)) continue;
        const auto& xs = line_.exchanges();
        const bool heard = std::any_of(xs.begin(), xs.end(), [&](const LineExchange& x) {
            return x.channel == ch && x.sentAt >= from && isClearCommand(x) && x.heard;
        });
        if (!heard) fail('h', "Ch" + std::to_string(ch + 1) + " was on throughout the data clear but heard no clear command");
    }
}

void Runner::checkChains(qint64 from, bool lineOut) {
    // Every controller got all of its chain or none, but where the chain was
    // cut by two misses of its own in a row (switched off, replies lost
    // late or cut), or its last link went into a line that was out.
    const auto& xs = line_.exchanges();
    for (int ch : h_.controllers) {
        std::set<std::string> heard;
        int ownInRow = 0;
        bool cutByItself = false;
        const LineExchange* last = nullptr;
        for (const LineExchange& x : xs) {
            if (x.channel != ch || x.sentAt < from || x.command != 'P' || x.item == kProbeItem) continue;
            last = &x;
            if (x.heard) heard.insert(x.item);
            const bool own = x.why == Unheard::Off || x.why == Unheard::Late || x.why == Unheard::Cut;
            ownInRow = own ? ownInRow + 1 : x.replied() ? 0 : ownInRow;
            cutByItself = cutByItself || ownInRow >= LineCursor::kMissesToLeave;
        }
        if (heard.empty() || heard.size() == kWriteAllChain.size()) continue;
        if (cutByItself || lineOut || !line_.onThroughout(ch, from, line_.now())) continue;
        if (last && (last->why == Unheard::Silent || last->why == Unheard::Gone)) continue;
        fail('i', "Ch" + std::to_string(ch + 1) + " heard " + std::to_string(heard.size()) + " of the " +
                      std::to_string(kWriteAllChain.size()) + " links of its chain");
        for (const LineExchange& x : xs)
            if (x.channel == ch && x.sentAt >= from && !x.replied())
                story_ << "      its frame t=" << x.sentAt << ".." << x.endedAt << " '" << x.command << "' " << x.item
                       << ": " << sim::unheardName(x.why) << "\n";
    }
}

void Runner::checkStep() {
    QVX720_INC& s = rig_->s;
    const bool shown = commErrorShown(rig_->view);
    const bool allowed = commErrorAllowed();
    // (c) panels: while "Communication error" rightly says the line is down,
    // or a run of unanswered frames is not decided yet, they keep their values.
    const auto& xs = line_.exchanges();
    const bool undecided = !xs.empty() && !xs.back().replied();
    if (!(shown && allowed) && !undecided)
        for (int ch = 0; ch < kChannels; ++ch)
            if (panelShowsPv(s, ch) && (missedSince(ch) || readStale(ch)))
                checkValueOf('c', ch, Disp_Data(s, strings_, Item::PV, ch), "a panel");
    // (c) what a logging row would hold now: records never wait.
    if (logger_)
        for (int ch : logger_->columns())
            checkValueOf('c', ch, logRowValues(s, strings_, {ch}).value(0), "a logging cell at this moment");
    // (d) the error only while the line may be down ...
    if (shown && !allowed) {
        std::ostringstream o;
        o << "\"Communication error\" shown while the line answers (last frame: ";
        if (!xs.empty()) o << "Ch" << xs.back().channel + 1 << " '" << xs.back().command << "' " << xs.back().item << ", "
                           << sim::unheardName(xs.back().why);
        o << ")";
        fail('d', o.str());
    }
    // ... and always once frames have gone into it for longer than the
    // program needs to tell.
    const qint64 out = outSince();
    for (std::size_t i = 0; i < silencesSeen_.size() && !shown; ++i)
        if (silencesSeen_[i].knownAt <= line_.now() && line_.silences()[i].covers(line_.now()))
            fail('d', "every controller that had answered lost a frame to the silence from t=" +
                          std::to_string(line_.silences()[i].from) + ", and \"Communication error\" not shown", "hidden");
    if (!shown && out >= 0 && lastReplied_ >= 0 && lastEnded_ > out) {
        qint64 met = line_.now();
        for (auto x = xs.rbegin(); x != xs.rend() && x->endedAt > out; ++x) met = std::max(out, x->sentAt);
        if (line_.now() - met > mustTellMs())
            fail('d', "the line out since t=" + std::to_string(out) + ", frames sent into it since t=" +
                          std::to_string(met) + ", and \"Communication error\" not shown", "hidden");
    }
}

void Runner::step() {
    LinkRig& r = *rig_;
    const qint64 wake = line_.now() + runLoopWait(r.link, r.com);
    fireTimers(wake, true);
    line_.advanceTo(wake);
    line_.settle();
    const std::size_t frames = line_.exchanges().size();
    const qint64 gap = line_.now() - lastTickEnd_;
    r.link.Timer4_Timer();
    afterTick(r.s, r.view);
    learn();
    // (e) no step sooner than the line's state asks: the device is tried
    // once a time-out at most.
    const auto& opens = line_.openAttempts();
    const bool reopened = opens.size() != opensSeen_;
    for (; opensSeen_ < opens.size(); ++opensSeen_)
        if (opensSeen_ > 0 && opens[opensSeen_] - opens[opensSeen_ - 1] < std::min(h_.timeoutMs, kClearTimeoutMs))
            fail('e', "the device tried " + std::to_string(opens[opensSeen_] - opens[opensSeen_ - 1]) +
                          " ms after the last try");
    const bool empty = line_.exchanges().size() == frames && !reopened && gap * 4 < r.com.timeOut();
    emptyTicks_ = empty ? emptyTicks_ + 1 : 0;
    if (emptyTicks_ > 50) fail('e', "more than 50 steps in a row, each sooner than a quarter time-out, sent nothing");
    lastTickEnd_ = line_.now();
    fireTimers(line_.now(), false);
    checkStep();
}

bool Runner::runUntil(const std::function<bool()>& done, qint64 limitMs) {
    const qint64 end = line_.now() + limitMs;
    while (!done()) {
        if (line_.now() > end || stuck_) return false;
        step();
        // A link that sends nothing however long it is let run.
        stuck_ = emptyTicks_ > 100000;
    }
    return true;
}

std::vector<Failure> Runner::run() {
    events_ = h_.events;
    story_ << h_.name << ": " << h_.controllers.size() << " controllers (Ch";
    for (int ch : h_.controllers) story_ << ' ' << ch + 1;
    story_ << "), " << h_.baud << " baud, " << h_.timeoutMs << " ms\n";
    for (const Event& e : events_) story_ << "  event: " << describe(e) << "\n";
    for (int ch : h_.controllers) line_.bank().setChannel(ch, sim::plainChannel(ch));
    line_.setFrameHook([this](const proto::Request& r) {
        learn();
        pollWaits_.resize(line_.exchanges().size() + 1, true);
        pollWaits_.back() = !rig_ || scanRunning(rig_->s) || rig_->link.dataClearRunning();
        hook(r);
    });

    LinkRig r;  // its own line is replaced by the virtual one
    rig_ = &r;
    r.link.setSleep([this](qint64 ms) {
        line_.advance(ms);
        line_.settle();
    });
    wire(r, line_, h_.baud, h_.timeoutMs,
         std::find(h_.controllers.begin(), h_.controllers.end(), 0) != h_.controllers.end());
    learn();
    qint64 outagesMs = 0;
    for (const Event& e : events_) {
        if (e.kind == Event::Kind::Silence || e.kind == Event::Kind::Pull || e.kind == Event::Kind::PullInSilence)
            outagesMs += e.ms + e.startIn;
        for (qint64 v : e.spans) outagesMs += v;
    }
    // Every controller found switched off in a scan costs it up to about
    // nine walks: it probes on at a quarter of the silence, round the absent
    // addresses, and probes again what it probed meanwhile.
    const qint64 scanLimit = qint64(kChannels) * (h_.timeoutMs + 200) * 10 + outagesMs + 120000;

    // The start-up scan.
    enter(Phase::Scan);
    qint64 from = line_.now();
    r.s.Write_Request.Com_State = Com_FirstRead;
    if (!runUntil([&] { return !scanRunning(r.s); }, scanLimit)) {
        scanHangs("start-up scan", from);
        return failures_;
    }
    checkScan(from, "start-up scan");

    // The logging file and the chart, from here on.
    const QDateTime base(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
    logger_.emplace(r.s, strings_);
    logger_->setClock([this, base] { return base.addMSecs(line_.now()); });
    logger_->setLocale(QLocale::c());
    logger_->setWriter([this](const QString&, const QByteArray& bytes, bool) {
        QString line = QString::fromLatin1(bytes);
        const qsizetype rowStart = line.lastIndexOf(QLatin1String("\r\n"), line.size() - 3);
        line = line.mid(rowStart < 0 ? 0 : rowStart + 2).trimmed();
        if (line.endsWith(u',')) line.chop(1);
        QStringList f = line.split(u',');
        for (QString& x : f) x = x.mid(1, x.size() - 2);
        rowValues_.push_back(f.mid(2));
        rowWritten_ = true;
        return LogWriteResult{};
    });
    logger_->LogTime_Set(h_.logIndex);
    QList<int> cols;
    QStringList names;
    for (int ch = 0; ch < kChannels; ++ch)
        if (r.s.present(ch)) {
            cols << ch;
            names << QStringLiteral("Ch%1").arg(ch + 1);
        }
    logger_->start(QStringLiteral("log.csv"), false, cols, names);
    const LogClock& lc = r.s.Log_Clock;
    logItvMs_ = (lc.LogItv(0) * 3600 + lc.LogItv(1) * 60 + lc.LogItv(2)) * 1000;
    logDue_ = (lc.LogNext(0) * 3600 + lc.LogNext(1) * 60 + lc.LogNext(2)) * 1000LL;
    while (logDue_ < line_.now()) logDue_ += 86400000;
    for (int ch = 0; ch < kChannels; ++ch) {
        sel_.PvPlot[std::size_t(ch)] = 1;
        r.s.ChartFile_Data.PvColor(ch) = ch + 1;
        r.s.ChartFile_Data.SvColor(ch) = 0x100000 + ch;
    }
    plot_.emplace();
    plot_->RunFlag = 1;
    plot_->restart();
    // A sample a cycle, and no cycle shorter than two steps can take.
    chartMs_ = std::max<qint64>(h_.chartCycleS, (2 * std::max(h_.timeoutMs, kClearTimeoutMs)) / 1000 + 1) * 1000;
    chartDue_ = line_.now() + chartMs_;

    const auto poll = [&](Phase p, qint64 ms) {
        enter(p);
        const qint64 end = line_.now() + ms;
        runUntil([&] { return line_.now() >= end; }, ms + 60000);
    };
    poll(Phase::Poll1, h_.pollMs[0]);

    enter(Phase::Clear);
    from = line_.now();
    r.view.answerYes = true;
    r.link.mnuClear_Click();
    if (!runUntil([&] { return !r.link.dataClearRunning(); }, scanLimit)) {
        scanHangs("data clear", from);
        return failures_;
    }
    checkScan(from, "data clear");
    checkCleared(from);
    poll(Phase::Poll2, h_.pollMs[1]);

    enter(Phase::Transfer);
    from = line_.now();
    queueTransfer(r.s, Com_WriteAll);
    if (!runUntil([&] { return !transferRunning(r.s) || endNow_; }, scanLimit * 4))
        fail('g', "the transfer still runs after " + std::to_string(scanLimit * 4) + " ms");
    if (endNow_) {
        // The end, as every way out runs it: the chain under way finishes.
        enter(Phase::End);
        const qint64 endFrom = line_.now();
        r.link.endOfProgram();
        learn();
        if (r.link.writeRunning()) fail('i', "a write still runs after the end");
        // The end waits a while for a line that is out; past that, the
        // chain is left where the line went (a limit the README states).
        const bool gaveUp = line_.now() - endFrom >= Link::kEndWaitMs &&
                            (line_.goneAt(line_.now()) || line_.silentAt(line_.now()));
        checkChains(from, gaveUp);
        return failures_;
    }
    checkChains(from);
    poll(Phase::Poll3, h_.pollMs[2]);
    enter(Phase::End);
    return failures_;
}

// ---------------------------------------------------------------- the cases

// A history by hand: controllers, baud, time-out and its events.
History named(const char* name, std::vector<int> controllers, int timeoutMs, std::vector<Event> events,
              int baud = 19200) {
    History h;
    h.name = name;
    h.controllers = std::move(controllers);
    h.timeoutMs = timeoutMs;
    h.baud = baud;
    h.events = std::move(events);
    return h;
}

Event at(Event::Kind k, Phase p, qint64 offset, std::vector<int> chs = {}, qint64 ms = 0) {
    Event e;
    e.kind = k;
    e.phase = p;
    e.offset = offset;
    e.chs = std::move(chs);
    e.ms = ms;
    return e;
}

Event atFrame(Event::Kind k, Phase p, int frameCh, char cmd, std::string item, int nth, std::vector<int> chs = {},
              qint64 ms = 0) {
    Event e = at(k, p, 0, std::move(chs), ms);
    e.atFrame = true;
    e.frameCh = frameCh;
    e.cmd = cmd;
    e.item = std::move(item);
    e.nth = nth;
    return e;
}

Event afterMiss(Event::Kind k, Phase p, int nth, qint64 ms) {
    Event e = at(k, p, 0, {}, ms);
    e.atFrame = true;
    e.afterMiss = true;
    e.nth = nth;
    return e;
}

using K = Event::Kind;

std::vector<History> namedCases() {
    std::vector<History> v;
    // The device pulled while a line check is on the line, and in a rescan.
    v.push_back(named("device pulled mid-check", {0, 1, 2}, 1000,
                      {at(K::Off, Phase::Poll1, 4000, {1}), afterMiss(K::Pull, Phase::Poll1, 1, 60000)}));
    v.back().pollMs[0] = 90000;
    v.push_back(named("device pulled mid-rescan", {0, 1, 2}, 300,
                      {atFrame(K::Pull, Phase::Clear, 1, ' ', kProbeItem, 1, {}, 60000)}));
    v.back().pollMs[1] = 70000;
    // A silence from the scan's first probe.
    v.push_back(named("silence from the first probe", {0, 1, 2, 30}, 1000,
                      {atFrame(K::Silence, Phase::Scan, -1, 0, "", 1, {}, 3500)}));
    // One controller, a silence at its probe in the rescan.
    v.push_back(named("one-controller rescan", {0}, 1000,
                      {atFrame(K::Silence, Phase::Clear, 0, ' ', kProbeItem, 1, {}, 2500)}));
    // A slow reply, then a silence over a run of unanswered probes.
    {
        Event slow = atFrame(K::Slow, Phase::Scan, -1, 0, "", 1, {0});
        slow.delayMs = 400;
        slow.count = 200;  // Ch01's read in the scan
        v.push_back(named("slow replies before a silence", {0, 16, 40}, 1000,
                          {slow, atFrame(K::Silence, Phase::Scan, 14, ' ', kProbeItem, 1, {}, 2500)}));
    }
    // Only Ch01 found, switched off at the probe of address 3; 50 answers.
    v.push_back(named("every found controller off", {0, 50}, 1000,
                      {atFrame(K::Off, Phase::Scan, 3, ' ', kProbeItem, 1, {0})}));
    // Two switched off together, one of them the check of the other's miss.
    v.push_back(named("two off with the check's own", {0, 1, 2, 3}, 4000,
                      {atFrame(K::Off, Phase::Poll1, 3, ' ', "", 2, {2, 3})}));
    v.back().pollMs[0] = 40000;
    // Nine of ten off together, then back.
    v.push_back(named("nine of ten off", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4000,
                      {at(K::Off, Phase::Poll1, 5000, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                       at(K::On, Phase::Poll1, 65000, {1, 2, 3, 4, 5, 6, 7, 8, 9})}));
    v.back().pollMs[0] = 120000;
    // A clear command unanswered.
    v.push_back(named("clear command unanswered", {0, 1, 2}, 1000,
                      {atFrame(K::Off, Phase::Clear, 1, 'P', "", 1, {1})}));
    // The device pulled at a clear command, at 100 ms.
    v.push_back(named("device pulled at a clear command", {0, 1, 2}, 100,
                      {atFrame(K::Pull, Phase::Clear, 1, 'P', "", 1, {}, 3000)}));

    // The device back into a line that is still silent: the error stays,
    // and what went out meanwhile is made again.
    const auto pullInSilence = [](Event e, qint64 silenceMs, qint64 pullFrom, qint64 pullMs) {
        e.kind = K::PullInSilence;
        e.ms = silenceMs;
        e.pullFrom = pullFrom;
        e.pullMs = pullMs;
        return e;
    };
    v.push_back(named("the device back into a silent line", {0, 1, 2}, 1000,
                      {pullInSilence(at(K::Silence, Phase::Poll1, 5000), 40000, 5000, 5000)}));
    v.back().pollMs[0] = 70000;
    for (const qint64 early : {700, 1100}) {
        std::vector<int> chs = {0};
        for (int ch = 4; ch <= 20; ++ch) chs.push_back(ch);
        v.push_back(named(early == 700 ? "the device back into a silent scan" : "the device back into a silent scan, earlier",
                          chs, 100,
                          {pullInSilence(atFrame(K::Silence, Phase::Scan, 3, ' ', kProbeItem, 1), 25000, 10000,
                                         15000 - early)},
                          9600));
    }
    // Clear commands into a silence, and a glitch.
    v.push_back(named("a clear into a 50-s silence", {0, 1, 2}, 1000,
                      {atFrame(K::Silence, Phase::Clear, 1, 'P', "", 1, {}, 50000)}));
    v.push_back(named("a clear 45 s into a 70-s silence", {0, 1, 2}, 1000,
                      {at(K::Silence, Phase::Poll1, 5000, {}, 70000)}));
    v.back().pollMs[0] = 50000;
    v.push_back(named("a 1.5-s glitch from a clear command", {0, 1, 2}, 1000,
                      {atFrame(K::Silence, Phase::Clear, 1, 'P', "", 1, {}, 1500)}));
    // A flapping line in a scan.
    v.push_back(named("a glitch at Ch01's probe after a silence in a rescan", {0, 1, 2}, 4000,
                      {atFrame(K::Silence, Phase::Clear, 0, ' ', kProbeItem, 1, {}, 30000),
                       atFrame(K::Silence, Phase::Clear, 0, ' ', kProbeItem, 2, {}, 1600)}));
    {
        Event flaps = atFrame(K::Flaps, Phase::Scan, 5, ' ', kProbeItem, 1);
        flaps.spans = {0, 3000, 50, 600, 100, 700, 80, 500};
        v.push_back(named("glitches right after a silence in a scan", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, {flaps}));
    }
    // A controller that answers every read but its probe: the scan ends.
    v.push_back(named("a controller deaf to its probe", {0}, 100, {at(K::Deaf, Phase::Scan, 0, {0})}));
    // Damaged replies to probes made again.
    {
        Event damaged = atFrame(K::Reply, Phase::Scan, 94, ' ', kProbeItem, 2);
        damaged.fault = sim::ReplyFault::Damaged;
        v.push_back(named("a damaged reply to a probe made again after the walk", {0, 94}, 1000,
                          {atFrame(K::Silence, Phase::Scan, 94, ' ', kProbeItem, 1, {}, 2500), damaged}));
        damaged.phase = Phase::Clear;
        v.push_back(named("a rescan probe lost, the next damaged", {0, 94}, 1000,
                          {atFrame(K::Silence, Phase::Clear, 94, ' ', kProbeItem, 1, {}, 1200), damaged}));
    }
    // Two of ten off, then a data clear: the checks in the rescan read
    // their PVs, and no row may hold them.
    for (const int ms : {1000, 300}) {
        v.push_back(named(ms == 1000 ? "checks in a rescan are no records" : "checks in a rescan are no records, 300 ms",
                          {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ms, {at(K::Off, Phase::Poll1, 5000, {3, 7})}));
        v.back().pollMs[0] = 30000;
    }
    // Ends in a transfer: the chain under way finishes, also through a
    // silence shorter than the end's wait; a longer one leaves it.
    v.push_back(named("an end in a transfer", {0, 1, 2, 3}, 300, {atFrame(K::End, Phase::Transfer, -1, 'P', "", 60)}));
    v.push_back(named("an end in a transfer into a short silence", {0, 1, 2, 3}, 300,
                      {atFrame(K::End, Phase::Transfer, -1, 'P', "", 60),
                       atFrame(K::Silence, Phase::Transfer, -1, 'P', "", 61, {}, 4000)}));
    v.push_back(named("an end in a transfer into a long silence", {0, 1, 2, 3}, 300,
                      {atFrame(K::End, Phase::Transfer, -1, 'P', "", 60),
                       atFrame(K::Silence, Phase::Transfer, -1, 'P', "", 61, {}, 30000)}));
    return v;
}

// Seeds found failing on the way, kept as cases (histories of draw() as it
// stands: a change to the draw makes them other histories).
constexpr quint64 kKeptSeeds[] = {
    1373503489,  // no fault at all: the rescan's unanswered probes hold a chart sample
    1373503488,  // twelve off in the scan: a panel, a sample, the error box on a clear command
    1373503500,  // a minute's silence in the scan: Ch01 shows its value after it
    1373503515,  // all three off together: the error box after two of them asked
    1373503516,  // a silence while polling 94: a panel keeps a value from before it
    1373503521,  // the only controller found off in the scan: the scan never ends
    1373503544,  // the device gone at a data clear at 150 ms: steps that send nothing
    1373503579,  // 65 of 73 off in a transfer: the error box while the line answers
    1373503600,  // one of three off in the scan: the error box while another could answer
    1373503695,  // a 425-ms silence at a rescan probe: Ch29 lost
    1373503540,  // no Ch01: a silence before any reply, over the rest of the scan
    1373504405,  // a 255-ms silence inside a run of probes at 150 ms: not to be told
    1373504516,  // the device pulled, then the line silent just after it is back
    1373505032,  // the device pulled under a clear command's reply
    1373505679,  // the only controller found off at its clear command: the clear waited for ever
    1373507329,  // every controller found off after the walk: the scan waited for ever
    1373511133,  // a 1-s silence over a run of probes and its first check: Ch37 lost
    1373515388,  // the same at 1000 ms, 9600 baud: Ch7 lost
    1373531451,  // every controller found off in a rescan, one on again behind the walk: a long search
    // Found with the faults of a real line added:
    2000656,  // a silence over the last of a run of probes, longer than the span: Ch81 lost
    2002031,  // a probe's reply after its wait, in the next probe's: Ch9 lost
    2000687,  // polls of the one controller known silent hid a silence: no error, an old value logged
    7001575,  // an end while the device is gone: the chain left where the line went
    7003167,  // every found controller off and one deaf to its probe: the scan searches on
    3004859,  // one frame met a long silence: nothing to tell it by
    4001064,  // the device pulled at the moment it opened again
    4001319,  // a controller known silent after a glitch: its read went on into a silence unasked
    6001536,  // a silence within a single probe, a few ms longer than the time-out
    7000859,  // a line silent from before the scan, no Ch01: nothing found, nothing cleared
};

std::string report(const History& h, const std::vector<Failure>& f, const std::string& story) {
    std::ostringstream o;
    if (h.seed) o << h.name << " (replay: QVX720_TRUTH_SEED=" << h.seed << "):";
    else o << h.name << ":";
    for (const Failure& x : f) o << "\n  (" << x.check << ") in the " << phaseName(x.phase) << " at t=" << x.at << ": " << x.what;
    o << "\n" << story;
    return o.str();
}

quint64 envNumber(const char* name, quint64 fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const quint64 n = v.toULongLong(&ok);
    return ok ? n : fallback;
}

// Polling ten controllers (addresses 0-9), five switched off after the
// scan: the line time of rounds after the first few, pauses and checks
// included, against their poll transactions (the time-outs of the silent
// and the exchanges of the answering).
double pollingCost(int baud, int timeoutMs) {
    VirtualLine line;
    for (int ch = 0; ch < 10; ++ch) line.bank().setChannel(ch, sim::plainChannel(ch));
    LinkRig r;
    wire(r, line, baud, timeoutMs, true);
    const auto tick = [&] {
        line.advance(runLoopWait(r.link, r.com));
        r.link.Timer4_Timer();
    };
    r.s.Write_Request.Com_State = Com_FirstRead;
    while (scanRunning(r.s)) tick();
    for (int ch : {1, 3, 5, 7, 9}) line.switchController(ch, false);
    constexpr int kWarm = 3, kRounds = 14;
    qint64 from = 0, polled = 0;
    for (int round = 0; round < kWarm + kRounds;) {
        const PollCursor before = r.s.Poll_Cursor;
        const std::size_t first = line.exchanges().size();
        tick();
        const bool poll = before.Poll_Ch != r.s.Poll_Cursor.Poll_Ch || before.Poll_Phase != r.s.Poll_Cursor.Poll_Phase;
        if (round >= kWarm && poll)
            for (std::size_t i = first; i < line.exchanges().size(); ++i)
                polled += line.exchanges()[i].endedAt - line.exchanges()[i].sentAt;
        if (poll && r.s.Poll_Cursor.Poll_Ch == 0 && ++round == kWarm) from = line.now();
    }
    return double(line.now() - from) / double(std::max<qint64>(polled, 1));
}

TEST(LineTruth, PollingFiveSilentOfTenCostsTheirTimeOuts) {
    for (int baud : {9600, 19200})
        for (int timeoutMs : {100, 300, 1000})
            EXPECT_LE(pollingCost(baud, timeoutMs), 1.03) << baud << " baud, " << timeoutMs << " ms";
}

void PrintTo(const History& h, std::ostream* os) { *os << h.name; }

class NamedHistory : public ::testing::TestWithParam<History> {};

TEST_P(NamedHistory, HoldsAgainstTheTruth) {
    Runner r(GetParam());
    const auto f = r.run();
    EXPECT_TRUE(f.empty()) << report(GetParam(), f, r.story());
    if (!qEnvironmentVariableIsEmpty("QVX720_TRUTH_STORY")) std::cout << r.story();
}

INSTANTIATE_TEST_SUITE_P(LineTruth, NamedHistory, ::testing::ValuesIn(namedCases()),
                         [](const ::testing::TestParamInfo<History>& i) {
                             std::string n;
                             for (char c : i.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

TEST(LineTruth, KeptSeeds) {
    for (quint64 seed : kKeptSeeds) {
        const History h = draw(seed);
        Runner r(h);
        const auto f = r.run();
        EXPECT_TRUE(f.empty()) << report(h, f, r.story());
    }
}

TEST(LineTruth, RandomHistories) {
    const quint64 one = envNumber("QVX720_TRUTH_SEED", 0);
    const quint64 count = one ? 1 : envNumber("QVX720_TRUTH_HISTORIES", 500);
    std::map<std::string, std::vector<quint64>> byCheck;
    int failing = 0;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 seed = one ? one : envNumber("QVX720_TRUTH_FROM", 0x51DE0000ULL) + i;
        const History h = draw(seed);
        Runner r(h);
        const auto f = r.run();
        if (f.empty()) continue;
        for (const Failure& x : f)
            byCheck[std::string(1, x.check) + ") " + x.what.substr(0, x.check == 'c' ? x.what.find(" shows") : 0) +
                    " in the " + phaseName(x.phase)]
                .push_back(seed);
        // The first few in full; the rest by seed.
        if (++failing <= 3 || one) ADD_FAILURE() << report(h, f, r.story());
    }
    std::ostringstream o;
    for (const auto& [check, seeds] : byCheck) {
        o << "(" << check << ") " << seeds.size() << " histories:";
        for (std::size_t i = 0; i < seeds.size() && i < 12; ++i) o << ' ' << seeds[i];
        o << "\n";
    }
    EXPECT_EQ(failing, 0) << "of " << count << " histories\n" << o.str();
}

}  // namespace
}  // namespace qvx::test
