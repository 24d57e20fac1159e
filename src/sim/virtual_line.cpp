#include "virtual_line.h"

#include <algorithm>
#include <utility>

namespace qvx::sim {

namespace {
// The bank's plants run on the line's clock.
class LineClock final : public Clock {
public:
    explicit LineClock(const qint64& now) : now_(now) {}
    qint64 nowMs() const override { return now_; }

private:
    const qint64& now_;
};
}  // namespace

const char* unheardName(Unheard u) {
    switch (u) {
    case Unheard::Answered: return "answered";
    case Unheard::Off: return "switched off";
    case Unheard::Empty: return "empty address";
    case Unheard::Silent: return "line silent";
    case Unheard::Gone: return "device gone";
    case Unheard::Late: return "reply too late";
    case Unheard::Damaged: return "reply damaged";
    case Unheard::Cut: return "reply cut";
    }
    return "?";
}

// One open of the device. A reply is worked out when the request has gone
// out and handed over by the wait that follows; one that comes after its
// wait stays on the line and arrives in the next wait, where the program
// takes it only when it echoes that frame's request (or is damaged).
class VirtualLine::Port final : public Transport {
public:
    explicit Port(VirtualLine& line) : line_(line), stream_(*line.bank_) {}

    bool open(int baud) override {
        line_.opens_.push_back(line_.now_);
        if (baud <= 0 || line_.goneAt(line_.now_)) return false;
        baud_ = baud;
        open_ = true;
        openedAt_ = line_.now_;
        pending_.clear();
        stale_.clear();
        stream_.reset();
        return true;
    }
    void close() override {
        open_ = false;
        pending_.clear();
        stale_.clear();
        stream_.reset();
    }
    // A pull from the moment of the open on (told later, at that moment's
    // frame) ends it too: no pull covered the open itself.
    bool isOpen() const override { return open_ && !line_.pulledIn(openedAt_ - 1, line_.now_); }
    QString lastError() const override { return line_.goneAt(line_.now_) ? QStringLiteral("No such device") : QString(); }

    bool send(const QByteArray& bytes) override {
        if (!open_) return false;
        const std::string_view raw(bytes.constData(), std::size_t(bytes.size()));
        const auto len = proto::requestFrameLength(raw);
        const proto::ParsedRequest parsed = proto::decodeRequest(raw.substr(0, len.value_or(0)));
        if (line_.hook_) line_.hook_(parsed.request);
        line_.settle();
        const ReplyFault fault = std::exchange(line_.nextFault_, ReplyFault::None);
        LineExchange x;
        x.sentAt = line_.now_;
        x.channel = proto::channelOfAddress(parsed.request.address);
        x.command = parsed.request.command;
        x.item = parsed.request.item;
        x.data = parsed.request.data;
        request_ = parsed.request;
        pending_.clear();
        scan_.clear();
        current_ = line_.exchanges_.size();
        if (!isOpen()) {
            x.why = Unheard::Gone;
            x.endedAt = line_.now_;
            line_.exchanges_.push_back(x);
            return false;
        }
        const qint64 out = bytesMs(bytes.size(), baud_) + line_.turnaroundMs_;
        line_.now_ += out;
        if (line_.silentOver(x.sentAt, line_.now_)) {
            x.why = Unheard::Silent;  // the bank never hears it
        } else {
            for (const auto& a : stream_.feed(raw)) pending_ += QByteArray::fromStdString(a.emission.bytes);
            if (pending_.isEmpty()) {
                x.why = line_.bank_->present(x.channel) ? Unheard::Off : Unheard::Empty;
            } else {
                x.heard = true;
                x.lateMs = line_.takeDelay(x.channel);
                switch (fault) {
                case ReplyFault::None: break;
                case ReplyFault::Damaged: pending_.back() = pending_.back() == '0' ? '1' : '0'; break;
                case ReplyFault::Cut: pending_.truncate(7); break;
                case ReplyFault::Noisy:
                    pending_.prepend(QByteArray("\xFF\x00#\x7F?", 5));
                    x.noisy = true;
                    break;
                case ReplyFault::Late: x.lateMs += line_.nextLateMs_; break;
                }
            }
        }
        replyAt_ = line_.now_ + x.lateMs;
        x.endedAt = line_.now_;
        line_.exchanges_.push_back(x);
        return true;
    }

    QByteArray receive(int timeoutMs) override {
        if (!open_ || current_ >= line_.exchanges_.size()) {
            line_.now_ += std::max(0, timeoutMs);
            return {};
        }
        LineExchange& x = line_.exchanges_[current_];
        const qint64 start = line_.now_;
        const qint64 end = start + std::max(0, timeoutMs);
        const qint64 pulled = line_.pullIn(start, end);
        const qint64 until = std::min(end, pulled);
        const qint64 ownArrives = pending_.isEmpty() ? kNever : replyAt_ + bytesMs(pending_.size(), baud_);
        QByteArray got;
        bool stale = false;
        if (!stale_.isEmpty() && staleAt_ <= std::min(until, ownArrives)) {
            // A late reply to an earlier frame, still on the line, before
            // this frame's own.
            got = std::exchange(stale_, {});
            stale = true;
            line_.now_ = std::max(start, staleAt_);
            if (line_.silentOver(staleAt_ - bytesMs(got.size(), baud_), staleAt_)) return {};
            line_.exchanges_[staleOf_].lateSeen = true;
        } else if (!pending_.isEmpty() && line_.silentOver(replyAt_, ownArrives)) {
            x.why = Unheard::Silent;  // the reply is lost on the way
            pending_.clear();
        } else if (ownArrives <= until) {
            got = std::exchange(pending_, {});
            line_.now_ = ownArrives;
        }
        if (got.isEmpty()) {
            if (pulled <= end) {
                // The device goes in the middle of the wait: nothing more comes.
                line_.now_ = pulled;
                x.why = Unheard::Gone;
                x.endedAt = pulled;
                pending_.clear();
                return {};
            }
            line_.now_ = end;
            x.endedAt = end;
            if (!pending_.isEmpty()) {
                x.why = Unheard::Late;  // it comes after the wait
                keepLate();
            } else if (x.why == Unheard::Answered) {
                x.why = x.heard ? Unheard::Cut : Unheard::Late;
            }
            return {};
        }
        // What the program makes of the bytes so far, as the communication
        // object reads them: a damaged frame, or a good one that echoes the
        // request, is its reply; a good one that does not is dropped.
        x.endedAt = line_.now_;
        scan_.feed(std::string_view(got.constData(), std::size_t(got.size())));
        while (auto d = scan_.next()) {
            if (d->good && !proto::echoMatches(d->text, request_)) continue;
            x.why = d->good ? Unheard::Answered : Unheard::Damaged;
            x.replyData = d->good && d->text.size() >= 12 ? d->text.substr(8, 4) : std::string();
            x.stale = stale;
            keepLate();  // its own reply, if still to come, flies on
            return got;
        }
        if (!stale) x.why = Unheard::Cut;  // part of its reply, no frame (yet)
        return got;
    }

    // What has arrived is dropped; a reply still on its way is not.
    void discardInput() override { takeInput(); }
    QByteArray takeInput() override {
        if (stale_.isEmpty() || staleAt_ > line_.now_) return {};
        const QByteArray got = std::exchange(stale_, {});
        if (line_.silentOver(staleAt_ - bytesMs(got.size(), baud_), staleAt_)) return {};
        line_.exchanges_[staleOf_].lateSeen = true;
        return got;
    }

private:
    // The reply still to come stays on the line for the next wait.
    void keepLate() {
        if (pending_.isEmpty()) return;
        stale_ = std::exchange(pending_, {});
        staleAt_ = replyAt_ + bytesMs(stale_.size(), baud_);
        staleOf_ = current_;
    }

    VirtualLine& line_;
    BankStream stream_;
    QByteArray pending_;
    QByteArray stale_;
    qint64 staleAt_ = 0;
    std::size_t staleOf_ = 0;  // the exchange the late reply answers
    qint64 replyAt_ = 0;
    proto::Request request_;
    proto::ReplyScanner scan_;  // what the program has of this frame's wait
    std::size_t current_ = std::size_t(-1);
    qint64 openedAt_ = 0;
    int baud_ = 9600;
    bool open_ = false;
};

VirtualLine::VirtualLine(int turnaroundMs)
    : turnaroundMs_(turnaroundMs), bank_(std::make_shared<ControllerBank>(std::make_shared<LineClock>(now_))) {}

QVX720Com::Clock VirtualLine::clock() const {
    return [this] { return now_; };
}

QVX720Com::LineFactory VirtualLine::factory() {
    return [this] { return port(); };
}

std::unique_ptr<Transport> VirtualLine::port() { return std::make_unique<Port>(*this); }

qint64 VirtualLine::bytesMs(qsizetype n, int baud) {
    const qint64 b = std::max(baud, 1);
    return (qint64(n) * 10 * 1000 + b - 1) / b;
}

void VirtualLine::silence(qint64 from, qint64 ms) { silences_.push_back({from, from + std::max<qint64>(0, ms)}); }

void VirtualLine::pull(qint64 from, qint64 ms) { outages_.push_back({from, from + std::max<qint64>(1, ms)}); }

void VirtualLine::switchController(int ch, bool on) {
    bank_->setSwitchedOff(ch, !on);
    switches_.push_back({now_, ch, on});
}

void VirtualLine::slow(int ch, int delayMs, int count) { slow_.push_back({ch, delayMs, count}); }

void VirtualLine::at(qint64 t, std::function<void()> action) { actions_.push_back({t, std::move(action)}); }

void VirtualLine::settle() {
    // An action may add others: take the due ones out first.
    for (;;) {
        auto it = std::min_element(actions_.begin(), actions_.end(),
                                   [](const Action& a, const Action& b) { return a.at < b.at; });
        if (it == actions_.end() || it->at > now_) return;
        auto run = std::move(it->run);
        actions_.erase(it);
        run();
    }
}

int VirtualLine::takeDelay(int ch) {
    for (auto it = slow_.begin(); it != slow_.end(); ++it) {
        if (it->ch >= 0 && it->ch != ch) continue;
        const int d = it->delayMs;
        if (it->count > 0 && --it->count == 0) slow_.erase(it);
        return d;
    }
    return 0;
}

bool VirtualLine::silentOver(qint64 a, qint64 b) const {
    return std::any_of(silences_.begin(), silences_.end(), [&](const Span& s) { return s.overlaps(a, b); });
}

bool VirtualLine::silentAt(qint64 t) const {
    return std::any_of(silences_.begin(), silences_.end(), [&](const Span& s) { return s.covers(t); });
}

bool VirtualLine::goneAt(qint64 t) const {
    return std::any_of(outages_.begin(), outages_.end(), [&](const Span& s) { return s.covers(t); });
}

qint64 VirtualLine::pullIn(qint64 after, qint64 upTo) const {
    qint64 first = kNever;
    for (const Span& s : outages_)
        if (s.from > after && s.from <= upTo) first = std::min(first, s.from);
    return first;
}

bool VirtualLine::pulledIn(qint64 after, qint64 upTo) const { return pullIn(after, upTo) != kNever; }

bool VirtualLine::onThroughout(int ch, qint64 from, qint64 to) const {
    if (!bank_->present(ch)) return false;
    bool on = true;  // placed in the bank switched on
    for (const Switch& s : switches_) {
        if (s.channel != ch) continue;
        if (s.at <= from) on = s.on;
        else if (s.at <= to && !s.on) return false;
    }
    return on;
}

}  // namespace qvx::sim
