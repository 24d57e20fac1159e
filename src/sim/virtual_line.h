// The simulated bank on a virtual clock: line time is counted, not slept
// (10 bits a byte each way and the turnaround; a request without a reply
// costs the whole wait), so hours of a line run in moments. Its history is
// told in advance or as frames go out: the whole line silent over a span,
// controllers switched off and on, the device pulled and back, replies that
// come late, damaged, cut or after noise. It keeps the truth of every request
// frame: when it went out and ended, to whom, whether its controller heard it,
// and whether a reply reached the program or why not. A reply that comes
// after its wait is still on the line: it arrives in the next frame's wait.
//
// Every open of the program gets a port of its own on the one line, so the
// bank, the clock and the truth outlive a close and reopen. The line must
// outlive the communication object that holds its ports.
#pragma once

#include <QtGlobal>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controller_bank.h"
#include "protocol.h"
#include "qvx720com.h"
#include "transport.h"

namespace qvx::sim {

// Why a request frame got no reply.
enum class Unheard {
    Answered,  // a reply reached the program
    Off,       // its controller is switched off
    Empty,     // no controller at the address
    Silent,    // the line was silent for the request or the reply
    Gone,      // the device was pulled before the reply came
    Late,      // the reply came after the wait had ended
    Damaged,   // a reply came with a wrong checksum: the program sees one, not what it says
    Cut,       // the reply broke off: no complete frame came
};

// What the line does to the reply of one frame.
enum class ReplyFault { None, Damaged, Cut, Noisy, Late };
const char* unheardName(Unheard u);

// One request frame as the line saw it.
struct LineExchange {
    qint64 sentAt = 0;   // the request began to go out
    qint64 endedAt = 0;  // the reply was in, or the wait ended
    int channel = -1;
    char command = ' ';
    std::string item;
    std::string data;
    Unheard why = Unheard::Answered;
    std::string replyData;  // the reply's data field, when answered
    int lateMs = 0;         // how late the reply came beyond the turnaround
    bool heard = false;     // the controller took the request and answered it
    bool noisy = false;     // noise came before the reply
    bool stale = false;     // the reply taken was a late one to an earlier frame
    bool lateSeen = false;  // its late reply reached the program after its wait
    bool answered() const { return why == Unheard::Answered; }
    // The program got a reply text (an answer, or a damaged one).
    bool replied() const { return why == Unheard::Answered || why == Unheard::Damaged; }
};

// A span [from, to) of virtual time.
struct Span {
    qint64 from = 0;
    qint64 to = 0;
    bool covers(qint64 t) const { return t >= from && t < to; }
    bool overlaps(qint64 a, qint64 b) const { return a < to && from < b; }
};

struct Switch {
    qint64 at = 0;
    int channel = 0;
    bool on = false;
};

class VirtualLine {
public:
    static constexpr qint64 kNever = std::numeric_limits<qint64>::max() / 4;

    explicit VirtualLine(int turnaroundMs = 2);
    VirtualLine(const VirtualLine&) = delete;
    VirtualLine& operator=(const VirtualLine&) = delete;

    // The virtual clock, in milliseconds.
    qint64 now() const { return now_; }
    void advance(qint64 ms) { now_ += std::max<qint64>(0, ms); }
    void advanceTo(qint64 t) { now_ = std::max(now_, t); }
    // For QVX720Com::setClock and setSimulatedLine.
    QVX720Com::Clock clock() const;
    QVX720Com::LineFactory factory();
    std::unique_ptr<Transport> port();

    ControllerBank& bank() { return *bank_; }
    const ControllerBank& bank() const { return *bank_; }

    // ---- the history
    // Nothing crosses the line either way over [from, from + ms): a request
    // sent then never reaches the bank.
    void silence(qint64 from, qint64 ms);
    // The device is gone over [from, from + ms): a port open when it goes
    // fails, and no port opens until it is back.
    void pull(qint64 from, qint64 ms);
    // Now.
    void switchController(int ch, bool on);
    // The next count replies of ch (-1: any controller; count -1: all) come
    // delayMs late.
    void slow(int ch, int delayMs, int count = -1);
    // The reply to the next request frame, if it gets one, is damaged, cut,
    // led by noise, or comes lateMs late (past its wait: into the next
    // frame's). Told from the frame hook, it strikes the frame going out.
    void faultNextReply(ReplyFault fault, int lateMs = 0) {
        nextFault_ = fault;
        nextLateMs_ = lateMs;
    }
    // An action at virtual time t; it takes effect at the first frame or
    // settle() from then on.
    void at(qint64 t, std::function<void()> action);
    // Called as each request frame is about to go out, before the line looks
    // at the history: the place for what happens "at the probe of ...".
    void setFrameHook(std::function<void(const proto::Request&)> hook) { hook_ = std::move(hook); }
    // The actions due by now take effect.
    void settle();

    // ---- the truth
    const std::vector<LineExchange>& exchanges() const { return exchanges_; }
    const std::vector<Span>& silences() const { return silences_; }
    const std::vector<Span>& outages() const { return outages_; }
    const std::vector<Switch>& switches() const { return switches_; }
    // When the program tried to open the device, each time.
    const std::vector<qint64>& openAttempts() const { return opens_; }
    bool silentAt(qint64 t) const;
    bool goneAt(qint64 t) const;
    // Switched on (and placed in the bank) at every moment of [from, to].
    bool onThroughout(int ch, qint64 from, qint64 to) const;
    // The device went away in (after, upTo].
    bool pulledIn(qint64 after, qint64 upTo) const;
    // The first moment in (after, upTo] the device goes away; kNever when none.
    qint64 pullIn(qint64 after, qint64 upTo) const;

    // Line time of n bytes at baud, rounded up.
    static qint64 bytesMs(qsizetype n, int baud);
    int turnaroundMs() const { return turnaroundMs_; }

private:
    class Port;
    friend class Port;
    bool silentOver(qint64 a, qint64 b) const;
    // Delay of the next reply of ch, counting it.
    int takeDelay(int ch);

    qint64 now_ = 0;
    int turnaroundMs_;
    std::shared_ptr<ControllerBank> bank_;
    std::vector<Span> silences_;
    std::vector<Span> outages_;
    std::vector<Switch> switches_;
    struct Slow {
        int ch;
        int delayMs;
        int count;
    };
    std::vector<Slow> slow_;
    struct Action {
        qint64 at;
        std::function<void()> run;
    };
    std::vector<Action> actions_;
    std::function<void(const proto::Request&)> hook_;
    std::vector<LineExchange> exchanges_;
    std::vector<qint64> opens_;
    ReplyFault nextFault_ = ReplyFault::None;
    int nextLateMs_ = 0;
};

}  // namespace qvx::sim
