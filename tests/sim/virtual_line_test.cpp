// The virtual line: what its history does to a frame, on its clock, and the
// truth it keeps of it.
#include <gtest/gtest.h>

#include <utility>

#include "qvx720_inc.h"
#include "realistic_mix.h"
#include "virtual_line.h"

namespace qvx::sim {
namespace {

constexpr int kBaud = 9600;
constexpr int kTimeout = 1000;

struct Rig {
    VirtualLine line{2};
    std::unique_ptr<Transport> port = line.port();
    Rig() {
        line.bank().setChannel(3, plainChannel(3));
        port->open(kBaud);
    }
    // One exchange as the communication object makes it: the request, then
    // a wait of the time-out in which a reply that does not echo the request
    // is dropped; the reply text or "".
    std::string ask(int ch, char cmd, const std::string& item, const std::string& data = {}) {
        const proto::Request q{proto::channelAddress(ch), ' ', cmd, item, data};
        if (!port->send(QByteArray::fromStdString(proto::encodeRequest(q)))) return {};
        const qint64 start = line.now();
        proto::ReplyScanner scanner;
        for (qint64 left = kTimeout; left > 0 && port->isOpen(); left = kTimeout - (line.now() - start)) {
            const QByteArray got = port->receive(int(left));
            scanner.feed(got.toStdString());
            while (auto d = scanner.next())
                if (!d->good || proto::echoMatches(d->text, q)) return d->text;
        }
        return {};
    }
    qint16 sv() const { return line.bank().controller(3)->setting(Item::SV); }
};

TEST(VirtualLine, HistoryAgainstOneFrame) {
    const std::string sv = itemCode(Item::SV).toStdString();
    const qint64 request = VirtualLine::bytesMs(15, kBaud) + 2;  // "P" frame and turnaround
    const qint64 reply = VirtualLine::bytesMs(15, kBaud);
    struct Case {
        const char* name;
        std::function<void(Rig&)> history;
        int ch;
        Unheard why;
        bool written;     // the bank took the write
        qint64 takesMs;   // on the virtual clock
    };
    const Case cases[] = {
        {"quiet line", [](Rig&) {}, 3, Unheard::Answered, true, request + reply},
        {"empty address", [](Rig&) {}, 4, Unheard::Empty, false, request + kTimeout},
        {"switched off", [](Rig& r) { r.line.switchController(3, false); }, 3, Unheard::Off, false, request + kTimeout},
        {"off and on again", [](Rig& r) { r.line.switchController(3, false); r.line.switchController(3, true); }, 3,
         Unheard::Answered, true, request + reply},
        // A request in a silence never reaches the bank.
        {"silent for the request", [](Rig& r) { r.line.silence(r.line.now() + 5, 10); }, 3, Unheard::Silent, false,
         request + kTimeout},
        // Silent only for the reply: the write took effect.
        {"silent for the reply", [=](Rig& r) { r.line.silence(r.line.now() + request + 3, 10); }, 3, Unheard::Silent,
         true, request + kTimeout},
        {"slow reply", [](Rig& r) { r.line.slow(3, 400, 1); }, 3, Unheard::Answered, true, request + 400 + reply},
        {"pulled in the wait", [=](Rig& r) { r.line.pull(r.line.now() + request + 5, 5000); }, 3, Unheard::Gone, true,
         request + 5},
        {"pulled before", [](Rig& r) { r.line.pull(r.line.now() + 1, 5000); r.line.advance(2); }, 3, Unheard::Gone,
         false, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        r.line.advance(1000);
        c.history(r);
        const qint64 start = r.line.now();
        const std::string got = r.ask(c.ch, 'P', sv, "0123");
        ASSERT_EQ(r.line.exchanges().size(), 1u) << c.name;
        const LineExchange& x = r.line.exchanges().back();
        EXPECT_EQ(x.why, c.why) << c.name;
        EXPECT_EQ(got.empty(), c.why != Unheard::Answered) << c.name;
        EXPECT_EQ(r.line.now() - start, c.takesMs) << c.name;
        EXPECT_EQ(x.endedAt, r.line.now()) << c.name;
        if (c.ch == 3) {
            EXPECT_EQ(r.sv() == 0x123, c.written) << c.name;
        }
        if (c.why == Unheard::Answered) {
            EXPECT_EQ(x.replyData, "0123") << c.name;
        }
    }
}

// A spoilt reply: what the program gets of it, and what the truth says.
// A reply that comes after its wait arrives in the next frame's wait: taken
// there only when it echoes that frame's request.
TEST(VirtualLine, SpoiltReplies) {
    const std::string pv = itemCode(Item::PV).toStdString();
    const std::string sv = itemCode(Item::SV).toStdString();
    const struct {
        const char* name;
        ReplyFault fault;
        std::string nextItem;  // a second frame, read of this item ("" none)
        Unheard why, nextWhy;
        bool got, nextStale;
    } cases[] = {
        {"damaged", ReplyFault::Damaged, "", Unheard::Damaged, Unheard::Answered, true, false},
        {"cut", ReplyFault::Cut, "", Unheard::Cut, Unheard::Answered, false, false},
        {"noisy", ReplyFault::Noisy, "", Unheard::Answered, Unheard::Answered, true, false},
        {"late, the next frame asks the same", ReplyFault::Late, pv, Unheard::Late, Unheard::Answered, false, true},
        {"late, the next frame asks another", ReplyFault::Late, sv, Unheard::Late, Unheard::Answered, false, false},
    };
    for (const auto& c : cases) {
        Rig r;
        r.line.setFrameHook([&, armed = true](const proto::Request&) mutable {
            if (std::exchange(armed, false)) r.line.faultNextReply(c.fault, kTimeout + 50);
        });
        const std::string got = r.ask(3, ' ', pv);
        const LineExchange x = r.line.exchanges().back();
        EXPECT_EQ(x.why, c.why) << c.name;
        EXPECT_TRUE(x.heard) << c.name;
        EXPECT_EQ(!got.empty(), c.got) << c.name;
        if (c.fault == ReplyFault::Damaged) {
            EXPECT_EQ(got.front(), proto::ESC) << c.name;
        }
        if (c.nextItem.empty()) continue;
        r.port->discardInput();
        r.line.slow(3, 400, 1);  // the late reply comes first
        const std::string next = r.ask(3, ' ', c.nextItem);
        EXPECT_EQ(r.line.exchanges().back().why, c.nextWhy) << c.name;
        EXPECT_EQ(r.line.exchanges().back().stale, c.nextStale) << c.name;
        EXPECT_EQ(next.substr(4, 4), c.nextItem) << c.name << ": a stale reply to another item is dropped";
    }
}

TEST(VirtualLine, PulledDeviceOpensOnlyOnceBack) {
    Rig r;
    auto other = r.line.port();
    ASSERT_TRUE(other->open(kBaud));
    r.line.pull(100, 1000);
    EXPECT_TRUE(r.port->isOpen());
    r.line.advance(100);
    EXPECT_FALSE(r.port->isOpen());
    r.port->close();
    EXPECT_FALSE(r.port->open(kBaud));
    r.line.advance(1000);
    EXPECT_TRUE(r.port->open(kBaud));
    EXPECT_TRUE(r.port->isOpen());
    // Back, but a port open before the pull stays dead until opened again.
    EXPECT_FALSE(other->isOpen());
    EXPECT_TRUE(r.line.goneAt(100) && !r.line.goneAt(1100));
    EXPECT_EQ(r.line.openAttempts(), (std::vector<qint64>{0, 0, 100, 1100}));
}

TEST(VirtualLine, SwitchesAreTheTruthOfAScan) {
    Rig r;
    r.line.advance(100);
    r.line.switchController(3, false);
    r.line.at(500, [&r] { r.line.switchController(3, true); });
    r.line.advance(500);
    r.line.settle();
    EXPECT_TRUE(r.line.onThroughout(3, 0, 99));
    EXPECT_FALSE(r.line.onThroughout(3, 0, 100));
    EXPECT_TRUE(r.line.onThroughout(3, 600, 700));
    EXPECT_FALSE(r.line.onThroughout(4, 0, 10));  // no controller there
}

}  // namespace
}  // namespace qvx::sim
