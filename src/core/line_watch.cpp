// The line's state from the exchanges told: see line_watch.h for the rules.
#include "line_watch.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace qvx {

void LineWatch::told(const Exchange& x) {
    const auto c = std::size_t(x.ch);
    ++seq_;
    // A frame went out: the device is back, but the line is heard only by a
    // reply. Before anybody has answered there is nothing to tell it by.
    if (line_ == LineIs::Gone) {
        line_ = anyAnswered() ? LineIs::Silent : LineIs::Answering;
        if (silentSince_ < 0) silentSince_ = x.at;
        silentSeq_ = seq_;
        silentProbeMs_ = 0;
        missedAtSilence_ = missed_;
        missedBefore_ = missed_;
    }
    const bool out = line_ != LineIs::Answering;  // known before this frame
    if (x.ask == Ask::Check) {
        askedAt_[c] = seq_;
        askedInRun_[c] = true;
    }
    if (x.answered) {
        lastReplyAt_ = x.at;
        lineAnswered();
        ever_[c] = true;
        missed_[c] = false;
        answeredAt_[c] = seq_;
        if (x.ask == Ask::Probe) {
            probeMisses_[c] = 0;
            suspect_[c] = false;
        }
        // A damaged reply leaves the last reading as it was.
        if (x.pvPoll && !x.damaged) pvCurrent_[c] = x.pvMeasured;
        if (x.ask == Ask::Clear) pvCurrent_[c] = false;
        return;
    }
    pvCurrent_[c] = false;
    ++misses_;
    // A check unanswered: the line may have been out, whatever answers next;
    // what the run sent goes again.
    if (x.ask == Ask::Check) runWentOut_ = true;
    const bool knownSilent = missed_[c] && !inRun_[c];
    if (x.ask == Ask::Probe) {
        // Before anybody has answered nothing tells the line: such probes
        // are made again once one has.
        if (!anyAnswered()) runBlind_ = true;
        if (std::find(unsure_.begin(), unsure_.end(), x.ch) == unsure_.end()) unsure_.push_back(x.ch);
        if (unsureFrom_ < 0) unsureFrom_ = x.at - x.ms;
        if (out) return;  // made again once the line answers
        // An address nobody answered from, or a controller known to be
        // silent: checked before the run outlasts a span. One probed again
        // because the line went out around its last probe: at once.
        if (!suspect_[c] && (!ever_[c] || knownSilent)) {
            if (ever_[c]) missed_[c] = true;
            // Before the run outlasts a span, the next probe included: a
            // silence as long as a span cannot lie wholly inside it.
            if (x.at + x.ms - unsureFrom_ >= spanMs_) wantCheck(x.at);
            return;
        }
    }
    if (out) return;  // nobody's miss
    missed_[c] = true;
    // Known to be silent: no check at its polls for its own sake, but a
    // line that has not answered for a span is asked whether it still does.
    if (knownSilent && x.ask == Ask::Poll) {
        if (x.at - x.ms - lastReplyAt_ >= spanMs_) wantCheck(x.at);
        return;
    }
    if (!inRun_[c] && !knownSilent) {
        inRun_[c] = true;
        ++runControllers_;
    }
    wantCheck(x.at);
}

void LineWatch::wantCheck(qint64 at) {
    if (!anyAnswered()) return;  // nobody to tell the line by: the miss stands
    if (checkTarget() < 0)
        goSilent(at);
    else
        checkWanted_ = true;
}

bool LineWatch::anyAnswered() const { return std::find(ever_.begin(), ever_.end(), true) != ever_.end(); }

int LineWatch::checkTarget() const {
    int best = -1;
    if (line_ == LineIs::Silent) {
        // Each in turn; in each turn those that had not missed when it began
        // first, then those whose misses began it, then those known silent.
        const auto key = [&](std::size_t k) {
            return std::tuple(askedAt_[k] > silentSeq_ ? askedAt_[k] : 0, missedBefore_[k], missedAtSilence_[k],
                              ~answeredAt_[k]);
        };
        for (std::size_t c = 0; c < ever_.size(); ++c)
            if (ever_[c] && (best < 0 || key(c) < key(std::size_t(best)))) best = int(c);
        return best;
    }
    // One that has not missed: in turn the last to answer, and the one as
    // far in address from those that missed in this run as there is
    // (controllers switched off together are mostly neighbours, and so may
    // be the last to answer); with none, one that missed in this run,
    // itself, once: its answer says the line answers.
    std::vector<int> run;
    int asked = 0;
    for (std::size_t c = 0; c < inRun_.size(); ++c) {
        if (inRun_[c]) run.push_back(int(c));
        asked += askedInRun_[c];
    }
    const bool farthest = asked % 2 == 1;
    const auto key = [&](std::size_t c) {
        int distance = kAddresses;
        for (int r : run) distance = std::min(distance, std::abs(int(c) - r));
        return std::pair(farthest ? distance : 0, answeredAt_[c]);
    };
    for (const bool ownMiss : {false, true}) {
        for (std::size_t c = 0; c < ever_.size(); ++c) {
            const bool askable = ownMiss ? inRun_[c] && !askedInRun_[c] : !missed_[c];
            if (ever_[c] && askable && (best < 0 || key(c) > key(std::size_t(best)))) best = int(c);
        }
        if (best >= 0) return best;
    }
    return -1;
}

void LineWatch::endRun() {
    inRun_.fill(false);
    askedInRun_.fill(false);
    runControllers_ = 0;
    runWentOut_ = false;
    runBlind_ = false;
    checkWanted_ = false;
    unsure_.clear();
    unsureFrom_ = -1;
}

void LineWatch::lineAnswered() {
    const bool wasOut = line_ != LineIs::Answering;
    const bool wentOut = runWentOut_ || wasOut;
    for (int a : unsure_) {
        const auto c = std::size_t(a);
        if (wentOut) {
            // The line went out around it: probed again, and its miss then
            // checked at once, for a line that flaps often flaps again.
            suspect_[c] = true;
            verdicts_.again.push_back(a);
            continue;
        }
        ++probeMisses_[c];
        const bool again = (runBlind_ || ever_[c]) && probeMisses_[c] < kProbeTries;
        suspect_[c] = again;
        (again ? verdicts_.again : verdicts_.empty).push_back(a);
    }
    // The line answers after an outage, or after a run in which a check
    // went unanswered: what was sent meanwhile goes again.
    if (runWentOut_ || wasOut) ++doubts_;
    endRun();
    if (wasOut) {
        line_ = LineIs::Answering;
        silentSince_ = -1;
        silentProbeMs_ = 0;
    }
}

void LineWatch::lineOut(qint64 at) {
    ++outages_;
    ++doubts_;
    pvCurrent_.fill(false);
    if (silentSince_ < 0) silentSince_ = at;
}

void LineWatch::goSilent(qint64 at) {
    if (line_ == LineIs::Silent) return;
    line_ = LineIs::Silent;
    lineOut(at);
    runWentOut_ = true;
    checkWanted_ = false;
    silentSeq_ = seq_;
    silentProbeMs_ = 0;
    missedAtSilence_ = missed_;
    for (std::size_t c = 0; c < missedBefore_.size(); ++c) {
        missedBefore_[c] = missed_[c] && !inRun_[c];
        // The misses that led here were the line's: none of them makes its
        // controller known to be silent once the line answers.
        if (inRun_[c]) missed_[c] = false;
    }
}

void LineWatch::deviceGone() {
    if (line_ != LineIs::Gone) {
        line_ = LineIs::Gone;
        lineOut(-1);
    }
    // The run's probes may have gone out as the device went: probed again.
    for (int a : unsure_) suspect_[std::size_t(a)] = true;
    verdicts_.again.insert(verdicts_.again.end(), unsure_.begin(), unsure_.end());
    // The run's misses were the device's.
    for (std::size_t c = 0; c < inRun_.size(); ++c)
        if (inRun_[c]) missed_[c] = false;
    endRun();
}

void LineWatch::scanStarts() {
    unsure_.clear();
    unsureFrom_ = -1;
    verdicts_ = {};
    probeMisses_.fill(0);
    suspect_.fill(false);
}

void LineWatch::decideProbes(qint64 at) {
    if (unsure_.empty() || line_ != LineIs::Answering || checkWanted_) return;
    if (anyAnswered()) {
        wantCheck(at);
        return;
    }
    // Nobody has answered the whole scan: nothing is there to wait for.
    verdicts_.empty.insert(verdicts_.empty.end(), unsure_.begin(), unsure_.end());
    endRun();
}

LineWatch::ProbeVerdicts LineWatch::takeProbeVerdicts() { return std::exchange(verdicts_, {}); }

bool LineWatch::mayProbeInSilence(qint64 nowMs, qint64 timeOutMs) const {
    if (line_ != LineIs::Silent || silentSince_ < 0) return false;
    const qint64 silent = nowMs - silentSince_;
    const qint64 budget = silent / 40 + std::max<qint64>(0, silent - 60000) / 4;
    return silentProbeMs_ + timeOutMs <= budget;
}

}  // namespace qvx
