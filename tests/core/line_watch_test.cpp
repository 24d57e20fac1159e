// The line watch on its own: what a history of exchanges says of the line,
// of each controller and of the scan's probes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "line_watch.h"

using namespace qvx;

namespace {

// A token's exchange at time now (see run).
LineWatch::Exchange tokenExchange(const std::string& t, qint64 now) {
    LineWatch::Exchange x;
    // The channel is the digits after the token's letter, so "v12" gives 12. The "g" and "d"
    // tokens never get here because run handles them first.
    x.ch = std::stoi(t.substr(1));
    // Each exchange lasts 400 ms, the same step by which run advances the clock.
    x.ms = 400;
    x.at = now;
    // Only a, v, c and q count as answered; m, w, x and p are misses.
    x.answered = t[0] == 'a' || t[0] == 'v' || t[0] == 'c' || t[0] == 'q';
    // Work is set only for w. The two overrides below must come after this line so that c/x become
    // Check and p/q become Probe.
    x.ask = t[0] == 'w' ? LineWatch::Ask::Work : LineWatch::Ask::Poll;
    x.pvPoll = t[0] == 'v' || t[0] == 'c' || t[0] == 'x';
    // A PV poll counts as measured only when answered: v and c are measured, x is not.
    x.pvMeasured = x.pvPoll && x.answered;
    if (t[0] == 'c' || t[0] == 'x') x.ask = LineWatch::Ask::Check;
    if (t[0] == 'p' || t[0] == 'q') x.ask = LineWatch::Ask::Probe;
    return x;
}

// One token an exchange: aN answered, vN a PV read with a number, mN a
// poll's miss, wN a miss of line work,
// cN / xN a check answered / unanswered, pN / qN a probe unanswered /
// answered (400 ms each, against a 1000 ms span), g the device gone, d the
// scan's last probes to be decided.
LineWatch run(const std::string& script, LineWatch::ProbeVerdicts* verdicts = nullptr) {
    LineWatch w;
    // The 1000 ms span is what the 400 ms exchanges are measured against; three exchanges in a row
    // (1200 ms) already exceed it.
    w.setCheckSpan(1000);
    std::istringstream in(script);
    std::string t;
    qint64 now = 0;
    while (in >> t) {
        // Time moves before the token, so the first token is at 400 ms and "v0 m0 x0" ends at 1200
        // ms.
        now += 400;
        if (t == "g") {
            w.deviceGone();
        } else if (t == "d") {
            w.decideProbes(now);
        } else {
            w.told(tokenExchange(t, now));
        }
        // Verdicts are taken after every token and appended, so batches build up in the order they
        // were decided and "again" may name an address twice.
        if (verdicts) {
            LineWatch::ProbeVerdicts v = w.takeProbeVerdicts();
            verdicts->empty.insert(verdicts->empty.end(), v.empty.begin(), v.empty.end());
            verdicts->again.insert(verdicts->again.end(), v.again.begin(), v.again.end());
        }
    }
    return w;
}

// Collects, in ascending order, every address from 0 to kAddresses-1 for which the given const
// predicate holds. This is why each expected list in the tables is sorted.
std::vector<int> which(const LineWatch& w, bool (LineWatch::*f)(int) const) {
    std::vector<int> out;
    for (int c = 0; c < LineWatch::kAddresses; ++c)
        if ((w.*f)(c)) out.push_back(c);
    return out;
}

}  // namespace

TEST(LineWatch, WhatTheLineAndEachControllerDid) {
    const struct {
        const char* name;
        const char* script;
        LineIs line;
        int target;  // -1: no check wanted
        std::vector<int> missed;
        std::vector<int> recordable;
    } table[] = {
        {"a miss asks the last to answer", "v4 v0 v1 v2 m2", LineIs::Answering, 1, {2}, {0, 1, 4}},
        {"then the farthest from those that missed", "v4 v0 v1 v2 m2 x1", LineIs::Answering, 4, {1, 2}, {0, 4}},
        {"its check answers: the miss was its own", "v0 v1 v2 m2 c0", LineIs::Answering, -1, {2}, {0, 1}},
        {"off with its checker: the next is asked", "v0 v1 v2 v3 m2 x0", LineIs::Answering, 3, {0, 2}, {1, 3}},
        {"four missed, undecided: the records hold nothing", "v0 v1 v2 v3 v4 m4 x3 x0 x2", LineIs::Answering, 1,
         {0, 2, 3, 4}, {}},
        {"silent once nobody is left to ask: the misses were the line's", "v0 v1 v2 v3 m3 x2 x1 x0 x3",
         LineIs::Silent, -1, {}, {}},
        {"known silent: no new check at its polls", "v0 v1 m1 c0 v0 m1", LineIs::Answering, -1, {1}, {0}},
        {"... but line work that would leave it asks", "v0 v1 m1 c0 v0 w1", LineIs::Answering, 0, {1}, {0}},
        {"alone: it is asked itself, once", "v5 m5", LineIs::Answering, 5, {5}, {}},
        {"alone and unanswered: silent", "v5 m5 x5", LineIs::Silent, -1, {}, {}},
        {"a reply ends the silence; its frames were nobody's misses", "v0 v1 v2 m2 x0 x1 x2 m1 a1",
         LineIs::Answering, -1, {}, {}},
        {"read after the silence", "v0 v1 v2 m2 x0 x1 x2 v0", LineIs::Answering, -1, {}, {0}},
        {"asked only in the silence: its next miss is checked", "v0 v1 v2 m2 x0 x1 x2 m1 v0 m1",
         LineIs::Answering, 0, {1}, {0}},
        {"the device gone: nothing current", "v0 v1 g", LineIs::Gone, -1, {}, {}},
        {"the device back: a frame goes out", "v0 v1 g v1", LineIs::Answering, -1, {}, {1}},
        {"the device back into a silent line: out until a reply", "v0 v1 g m1 x0", LineIs::Silent, -1, {}, {}},
        {"an empty address: no check before a span", "v0 p8", LineIs::Answering, -1, {}, {0}},
        {"probed again after a silence: its miss is checked at once", "v0 m0 x0 p8 v0 p8", LineIs::Answering, 0,
         {8}, {0}},
        {"... also when its first probe had missed before", "v0 p8 m0 x0 p8 v0 p8", LineIs::Answering, 0, {8},
         {0}},
    };
    for (const auto& row : table) {
        // Each row replays its script on a fresh watch, so no row depends on another.
        const LineWatch w = run(row.script);
        EXPECT_EQ(w.line(), row.line) << row.name;
        // checkTarget is read only when a check is wanted; otherwise the row's -1 is compared.
        EXPECT_EQ(w.checkWanted() ? w.checkTarget() : -1, row.target) << row.name;
        EXPECT_EQ(which(w, &LineWatch::missedSince), row.missed) << row.name;
        EXPECT_EQ(which(w, &LineWatch::recordable), row.recordable) << row.name;
    }
}

TEST(LineWatch, SilentChecksTakeTurnsThoseAnsweringFirst) {
    // 3 had missed on its own before the silence: asked last.
    LineWatch w = run("v0 v1 v2 v3 v4 m3 c0 m4 x0 x1 x2 x4");
    ASSERT_EQ(w.line(), LineIs::Silent);
    std::vector<int> asked;
    // Each round reads the current target and tells it a check with every other field at its
    // default, then asks again. Five rounds must visit the five controllers 0, 4, 2, 1, 3.
    for (int n = 0; n < 5; ++n) {
        const int c = w.checkTarget();
        asked.push_back(c);
        // The designated initializer names only ch and ask, so the exchange's other fields keep
        // their defaults.
        w.told({.ch = c, .ask = LineWatch::Ask::Check});
    }
    EXPECT_EQ(asked, (std::vector<int>{0, 4, 2, 1, 3}));
}

TEST(LineWatch, AProbeMakesItsAddressEmptyOnlyWithTheLineAnsweringAroundIt) {
    const struct {
        const char* name;
        const char* script;
        std::vector<int> empty;
        std::vector<int> again;
        bool undecided;
    } table[] = {
        {"answered after the run", "a0 p5 p6 q7", {5, 6}, {}, false},
        {"a run of a span is checked", "a0 p5 p6 p7 c0", {5, 6, 7}, {}, false},
        {"the check unanswered: the run goes again", "a0 p5 p6 p7 x0 c0", {}, {5, 6, 7}, false},
        {"probed in the silence: again", "a0 a1 a2 m2 x0 x1 x2 p8 p9 a0", {}, {8, 9}, false},
        {"a controller's probe: checked at once, probed again", "a0 a3 p3 c0", {}, {3}, false},
        {"... and empty at its second miss", "a0 a3 p3 c0 p3 d c0", {3}, {3}, false},
        {"its first probe in a silence", "a0 p0 x0 c0", {}, {0}, false},
        {"before anybody answered: probed again once one has", "p1 p2 q3", {}, {1, 2}, false},
        {"... and empty at the second miss", "p1 p2 q3 p1 p2 q4", {1, 2}, {1, 2}, false},
        {"the device gone under the run: again", "a0 p5 g", {}, {5}, false},
        {"the device back, the line not heard yet: again", "a0 p5 g p6 c0", {}, {5, 6}, false},
        {"a check's answer gives a probe no try back", "a0 a3 p3 c3 p3 c3", {3}, {3}, false},
        {"a probe in a known silence costs no try", "a0 a3 m3 x0 x3 p3 p3 c0 p3 c0", {}, {3, 3}, false},
        {"the last probes wait for their verdict", "a0 p5", {}, {}, true},
    };
    for (const auto& row : table) {
        LineWatch::ProbeVerdicts v;
        // Verdicts from every step of the script land in v, not only those from the last token.
        const LineWatch w = run(row.script, &v);
        EXPECT_EQ(v.empty, row.empty) << row.name;
        EXPECT_EQ(v.again, row.again) << row.name;
        // Only the row ending on an undecided probe ("a0 p5") expects probes still waiting.
        EXPECT_EQ(w.probesUndecided(), row.undecided) << row.name;
    }
}

TEST(LineWatch, ProbesInASilenceCostAFortiethOfItsFirstMinute) {
    // Three tokens of 400 ms each put the start of the silence at 1200 ms.
    LineWatch w = run("v0 m0 x0");  // silent from 1200 ms
    ASSERT_EQ(w.line(), LineIs::Silent);
    // With a 1000 ms probe, 39999 ms into the silence is refused and 40000 ms is allowed: forty
    // times the probe's length.
    EXPECT_FALSE(w.mayProbeInSilence(1200 + 39999, 1000));
    EXPECT_TRUE(w.mayProbeInSilence(1200 + 40000, 1000));
    // Charges one 1000 ms probe to the silence, so the next probe must wait longer.
    w.probedInSilence(1000);
    // After the charge, 60000 ms into the silence is still refused.
    EXPECT_FALSE(w.mayProbeInSilence(1200 + 60000, 1000));
    EXPECT_TRUE(w.mayProbeInSilence(1200 + 64000, 1000));  // a quarter after the first minute
}
