/*
 * Stands in for a serial port. Bytes that are sent go through a BankStream, and each reply is
 * queued with the time it would arrive. Line time (ten bits per byte at the baud rate) and
 * turnaround apply only when options_.lineTime is set, and send() blocks for the request's own
 * line time. receive(), takeInput() and discardInput() take whatever is due by the present;
 * receive() first sleeps until the earliest arrival or its timeout. simulatedLine() returns a
 * factory whose transports all share one bank.
 */
#include "sim_transport.h"

#include <algorithm>
#include <thread>

namespace qvx::sim {

using Steady = std::chrono::steady_clock;

SimTransport::SimTransport(std::shared_ptr<ControllerBank> bank, SimLineOptions options)
    : bank_(std::move(bank)), options_(options), stream_(*bank_) {}

bool SimTransport::open(int baud) {
    if (baud <= 0) return false;
    baud_ = baud;
    open_ = true;
    arrivals_.clear();
    stream_.reset();
    return true;
}

void SimTransport::close() {
    open_ = false;
    arrivals_.clear();
    stream_.reset();
}

std::chrono::nanoseconds SimTransport::lineTime(std::size_t bytes) const {
    if (!options_.lineTime || baud_ <= 0) return std::chrono::nanoseconds(0);
    // Ten bits per byte at the baud rate. Example: 11 bytes at 9600 baud give 110/9600 s, about
    // 11.46 ms.
    return std::chrono::nanoseconds(static_cast<long long>(bytes) * 10 * 1'000'000'000LL / baud_);
}

bool SimTransport::send(const QByteArray& bytes) {
    if (!open_) return false;
    const TimePoint start = Steady::now();
    const TimePoint sent = start + lineTime(static_cast<std::size_t>(bytes.size()));
    if (sent > start) std::this_thread::sleep_until(sent);  // the request leaves the port
    const auto answers = stream_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    for (const auto& a : answers) {
        const Emission& e = a.emission;
        std::chrono::nanoseconds delay{0};
        // A fault's delay applies even without line timing; otherwise the turnaround is added only
        // when lineTime is on.
        if (e.delayMs >= 0) delay = std::chrono::milliseconds(e.delayMs);
        else if (options_.lineTime) delay = std::chrono::milliseconds(options_.turnaroundMs);
        Arrival arr{sent + delay + lineTime(e.bytes.size()),
                    QByteArray(e.bytes.data(), static_cast<qsizetype>(e.bytes.size()))};
        // upper_bound keeps arrivals_ sorted by due time, and replies due at the same time stay in
        // the order they were sent.
        const auto pos = std::upper_bound(arrivals_.begin(), arrivals_.end(), arr.due,
                                          [](TimePoint t, const Arrival& x) { return t < x.due; });
        arrivals_.insert(pos, std::move(arr));
    }
    return true;
}

QByteArray SimTransport::takeArrived(TimePoint now) {
    QByteArray out;
    auto it = arrivals_.begin();
    while (it != arrivals_.end() && it->due <= now) {
        out += it->bytes;
        ++it;
    }
    arrivals_.erase(arrivals_.begin(), it);
    return out;
}

QByteArray SimTransport::receive(int timeoutMs) {
    if (!open_) return {};
    TimePoint now = Steady::now();
    if (QByteArray got = takeArrived(now); !got.isEmpty()) return got;
    const TimePoint deadline = now + std::chrono::milliseconds(std::max(0, timeoutMs));
    // The wait ends at the earliest queued arrival or at the deadline, whichever comes first; what
    // is due then may still be empty.
    const TimePoint wake = arrivals_.empty() ? deadline : std::min(deadline, arrivals_.front().due);
    if (wake > now) std::this_thread::sleep_until(wake);
    return takeArrived(Steady::now());
}

// Only bytes already due are dropped; replies still on their way arrive later.
void SimTransport::discardInput() { takeArrived(Steady::now()); }

QByteArray SimTransport::takeInput() { return takeArrived(Steady::now()); }

std::size_t SimTransport::inFlight() const {
    std::size_t n = 0;
    for (const auto& a : arrivals_) n += static_cast<std::size_t>(a.bytes.size());
    return n;
}

QVX720Com::LineFactory simulatedLine(std::shared_ptr<ControllerBank> bank, SimLineOptions options) {
    return [bank = std::move(bank), options]() -> std::unique_ptr<Transport> {
        return std::make_unique<SimTransport>(bank, options);
    };
}

}  // namespace qvx::sim
