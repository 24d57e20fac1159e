// What the line did, kept in one place. The link tells it every exchange
// (who was asked, whether a reply came, the device gone), and it answers:
// whether the line answers, is silent or the device is gone; for each
// controller whether its last exchange answered or it has missed since, and
// whether its PV is current; whom to ask to decide a miss; and what an
// unanswered probe of the scan comes to. The logger, the chart and the
// displays read it; nothing waits for it.
//
// The rules:
// - Any reply shows the line answering; it ends a silence and whatever run
//   of unanswered frames came before it. The device back is not the line
//   back: until a reply is heard after it returns, the line counts as silent.
// - A frame unanswered while the line is known to be out (silent, or the
//   device gone) is nobody's miss: no controller is taken as silent for it,
//   no address loses a probe's try to it, and the link makes it again once
//   the line answers. When the line is taken for silent, the misses of the
//   run that led there were the line's too.
// - A miss of a controller that was answering is decided by a check: a PV
//   read of another controller that has answered, in turn the last to
//   answer and the one farthest in address from those that missed. The line
//   is taken for silent only once nobody is left to ask: controllers
//   switched off together, the checker among them, are not enough. While
//   kDoubtAfter of them have missed in a row and the run is not decided, the
//   records hold no value. A check's answer says that the line answers and
//   nothing more. A run in which a check went unanswered may have been an
//   outage: what was sent in it goes again (doubts()).
//   A controller already known to be silent (it missed while the line
//   answered, and has not answered since) needs no new check at its polls,
//   unless nothing has answered for a check span; line work that would
//   leave it at its second miss asks each time.
// - A controller that has missed shows and logs no measured value until it
//   answers again, whoever's silence it was. A PV is current from the poll
//   that read it until the controller misses, gets a clear command, or the
//   line goes out (silent or the device gone); records hold it only while
//   the line is not known to be out.
// - An unanswered probe makes its address empty only once a reply shows the
//   line answering and no outage, nor an unanswered check, came between
//   them; a run of such probes is checked before it outlasts a check span.
//   A probe of an address that has answered before, or that is probed again
//   (the line went out around its last probe, its reply was spoilt, its
//   second try), is checked at once; an address that has answered is probed
//   a second time, with the line answering around it, before it counts as
//   empty.
#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

namespace qvx {

enum class LineIs { Answering, Silent, Gone };

class LineWatch {
public:
    static constexpr int kAddresses = 95;
    // Distinct controllers whose misses in one undecided run leave the
    // records empty until it is decided.
    static constexpr int kDoubtAfter = 4;
    // Misses of its probe, with the line answering around them, before the
    // address of a controller that has answered counts as empty.
    static constexpr int kProbeTries = 2;

    // Poll: the monitoring poll; Work: a frame of line work (a scan's read,
    // a re-read, a write), whose two misses in a row leave its controller.
    enum class Ask { Poll, Work, Check, Probe, Clear };
    struct Exchange {
        int ch = 0;
        Ask ask = Ask::Work;
        bool answered = false;  // a reply of any class came
        bool pvPoll = false;    // a read of the PV
        bool pvMeasured = false;  // ... answered with a number
        bool damaged = false;     // the reply came damaged: what it said is not known
        qint64 ms = 0;            // the line time it took
        qint64 at = 0;            // the clock when it ended
    };

    // ---- told
    // A frame went out (the device was open) and was answered or not.
    void told(const Exchange& x);
    // A transaction found the device closed: nothing went out.
    void deviceGone();
    // The span of unanswered probes, the pauses between them included,
    // that a run of them never outlasts before the line is checked; and
    // the longest the line goes unheard before it is checked.
    void setCheckSpan(qint64 ms) { spanMs_ = ms; }
    // A scan or rescan begins: what earlier probes left to decide is dropped.
    void scanStarts();
    // A check was wanted and nobody can be asked: the line is taken for silent.
    void nobodyToAsk(qint64 at) { goSilent(at); }
    // The scan probes ch again (its reply came damaged, cut or late): the
    // probe's miss is checked at once.
    void probeAgain(int ch) { suspect_.at(std::size_t(ch)) = true; }
    // The scan's last probes wait for a verdict: a check decides them now.
    void decideProbes(qint64 at);
    bool probesUndecided() const { return !unsure_.empty(); }

    // ---- asked
    LineIs line() const { return line_; }
    // How many times the line has gone out (silent, or the device gone),
    // and how many frames have gone unanswered.
    quint64 outages() const { return outages_; }
    quint64 misses() const { return misses_; }
    // Outages, and runs ended by a reply in which a check went unanswered:
    // a frame whose miss waited for the line's verdict goes again when this
    // has moved on meanwhile.
    quint64 doubts() const { return doubts_; }
    // Its last exchange went unanswered, and it has not answered since.
    bool missedSince(int ch) const { return missed_.at(std::size_t(ch)); }
    // Has answered at least once.
    bool hasAnswered(int ch) const { return ever_.at(std::size_t(ch)); }
    // Its PV was read since the last outage and its clear command, and it
    // has not missed since.
    bool pvCurrent(int ch) const { return pvCurrent_.at(std::size_t(ch)); }
    // A record (a logging row, a chart sample) may hold its PV now.
    bool recordable(int ch) const {
        return line_ == LineIs::Answering && runControllers_ < kDoubtAfter && pvCurrent(ch);
    }
    // A miss waits for its check: the next frame is a check of checkTarget().
    bool checkWanted() const { return checkWanted_; }
    // Whom to ask for the line: while it answers, the controller that
    // answered last and has not missed since (with none, one that missed in
    // this run, once); while it is silent, each that has answered in turn.
    // -1: nobody.
    int checkTarget() const;
    // Probes decided since the last call: addresses empty, and addresses
    // to be probed again (the line went out around them).
    struct ProbeVerdicts {
        std::vector<int> empty;
        std::vector<int> again;
    };
    ProbeVerdicts takeProbeVerdicts();
    // Whether a scan may, while the line is silent, probe an address it has
    // not probed yet: such probes cost at most a fortieth of the silence in
    // its first minute (they are made again once it answers), a quarter
    // after, so that controllers further on are found when every one found
    // so far has gone silent.
    bool mayProbeInSilence(qint64 nowMs, qint64 timeOutMs) const;
    // While the line is silent: the next frame is a check (it is not the
    // budget's turn, and somebody can be asked).
    bool checksInSilence(qint64 nowMs, qint64 timeOutMs) const {
        return !mayProbeInSilence(nowMs, timeOutMs) && checkTarget() >= 0;
    }
    void probedInSilence(qint64 ms) { silentProbeMs_ += ms; }

private:
    void lineAnswered();
    void goSilent(qint64 at);
    void lineOut(qint64 at);
    void wantCheck(qint64 at);
    void endRun();
    bool anyAnswered() const;

    using Flags = std::array<bool, kAddresses>;
    LineIs line_ = LineIs::Answering;
    quint64 outages_ = 0;
    quint64 misses_ = 0;
    quint64 doubts_ = 0;
    quint64 seq_ = 0;
    Flags ever_{};
    Flags missed_{};
    Flags pvCurrent_{};
    std::array<quint64, kAddresses> answeredAt_{};
    std::array<quint64, kAddresses> askedAt_{};
    // Misses of its probe with the line answering around them, this scan.
    std::array<int, kAddresses> probeMisses_{};
    // To be probed again: its miss is checked at once.
    Flags suspect_{};
    // The run of unanswered frames since the last reply: the controllers
    // that missed in it, whether it went out, and its unanswered probes.
    Flags inRun_{};
    Flags askedInRun_{};
    int runControllers_ = 0;
    bool runWentOut_ = false;
    bool runBlind_ = false;  // began before anybody had answered
    bool checkWanted_ = false;
    std::vector<int> unsure_;
    qint64 unsureFrom_ = -1;  // when the run's first probe went out
    qint64 lastReplyAt_ = 0;  // when the last reply came
    qint64 spanMs_ = 1000;
    ProbeVerdicts verdicts_;
    // The outage: when the line went out (silent or the device gone) and
    // what probes of new addresses took since it was silent.
    qint64 silentSince_ = -1;
    qint64 silentProbeMs_ = 0;
    // Who had missed when the silence began, on their own before its run,
    // and at all: asked last in each turn.
    quint64 silentSeq_ = 0;
    Flags missedBefore_{};
    Flags missedAtSilence_{};
};

}  // namespace qvx
