/*
 * Keeps up to kBankChannels simulated controllers, indexed by address, and answers request frames
 * for them. answer() first steps every plant to the clock's present through update(). It stays
 * silent for a badly framed frame or for an address that is empty or switched off. It then checks
 * the fault list, and a matching fault can replace, silence or alter the reply. Otherwise
 * replyTo() decodes the frame and hands a valid request to the controller. BankStream sits in
 * front of the bank: it cuts frames out of a raw byte stream and passes them one at a time to
 * answer().
 */
#include "controller_bank.h"

#include <algorithm>

namespace qvx::sim {

namespace {
// Limit on catching up: after a gap longer than ten minutes, update() steps the plants through
// only the last ten minutes, so a long pause costs a bounded number of steps.
constexpr qint64 kMaxCatchUpMs = 10 * 60 * 1000;

bool isPrintable(char c) { return c >= 0x20 && c <= 0x7E; }
}  // namespace

ControllerBank::ControllerBank(std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()) {
    // Starting at the clock's present keeps the first update() from stepping every plant from time
    // zero.
    simulatedTo_ = clock_->nowMs();
}

SimController& ControllerBank::setChannel(int ch, const ChannelConfig& cfg) {
    // at() throws std::out_of_range for an address outside 0..94, whereas controller() returns
    // nullptr.
    auto& slot = ch_.at(static_cast<std::size_t>(ch));
    slot = std::make_unique<SimController>(ch, cfg);
    // A new or replacing controller takes the bank's current auto-tune duration, so a duration set
    // earlier also reaches it.
    slot->setAutoTuneDurationMs(atDurationMs_);
    return *slot;
}

void ControllerBank::removeChannel(int ch) { ch_.at(static_cast<std::size_t>(ch)).reset(); }

bool ControllerBank::present(int ch) const { return controller(ch) != nullptr; }

std::vector<int> ControllerBank::presentChannels() const {
    std::vector<int> out;
    for (int ch = 0; ch < kBankChannels; ++ch)
        if (ch_[static_cast<std::size_t>(ch)]) out.push_back(ch);
    return out;
}

SimController* ControllerBank::controller(int ch) {
    if (ch < 0 || ch >= kBankChannels) return nullptr;
    return ch_[static_cast<std::size_t>(ch)].get();
}

const SimController* ControllerBank::controller(int ch) const {
    if (ch < 0 || ch >= kBankChannels) return nullptr;
    return ch_[static_cast<std::size_t>(ch)].get();
}

void ControllerBank::setSwitchedOff(int ch, bool off) { off_.at(static_cast<std::size_t>(ch)) = off; }

// An address out of range reads as not switched off; this does not throw, unlike setSwitchedOff.
bool ControllerBank::switchedOff(int ch) const {
    return ch >= 0 && ch < kBankChannels && off_[static_cast<std::size_t>(ch)];
}

void ControllerBank::setAutoTuneDurationMs(qint64 ms) {
    // The duration is stored as well, so controllers added later by setChannel get it.
    atDurationMs_ = ms;
    for (auto& c : ch_)
        if (c) c->setAutoTuneDurationMs(ms);
}

bool ControllerBank::frontPanelChange(int ch, int item, qint16 value) {
    // Updating first makes the key change act on a plant that has been stepped to the present.
    update();
    SimController* c = controller(ch);
    return c && c->frontPanelChange(item, value);
}

void ControllerBank::setKeyLock(int ch, bool on) {
    if (SimController* c = controller(ch)) c->setKeyLock(on);
}

void ControllerBank::update() {
    const qint64 now = clock_->nowMs();
    // Example: after a 15-minute gap, simulatedTo_ jumps to now minus 10 minutes before stepping
    // starts.
    if (now - simulatedTo_ > kMaxCatchUpMs) simulatedTo_ = now - kMaxCatchUpMs;
    // Time advances only in whole kStepMs steps. A remainder shorter than one step waits for the
    // next call, so simulatedTo_ never passes now.
    while (simulatedTo_ + SimController::kStepMs <= now) {
        simulatedTo_ += SimController::kStepMs;
        for (auto& c : ch_)
            if (c) c->step(simulatedTo_);
    }
}

proto::Reply ControllerBank::replyTo(std::string_view f, SimController& c) {
    // The fields as received, for the echo of a frame the controller could not take.
    const std::size_t etx = f.size() - 3;
    const std::string_view fields = f.substr(1, etx - 1);  // address .. last data character
    proto::Reply r;
    r.address = f[1];
    // The command is frame byte 3, after STX, the address and one more field character; a frame
    // too short to have one gets ' '.
    r.command = fields.size() > 2 ? fields[2] : ' ';
    if (!isPrintable(r.command)) r.command = '?';
    const std::string_view rest = fields.size() > 3 ? fields.substr(3) : std::string_view();
    // The item is echoed only for commands other than 'a', and only when four printable characters
    // follow the command.
    if (r.command != 'a' && rest.size() >= 4 && std::all_of(rest.begin(), rest.begin() + 4, isPrintable))
        r.item = std::string(rest.substr(0, 4));

    const proto::ParsedRequest parsed = proto::decodeRequest(f);
    switch (parsed.status) {
    case proto::ParseStatus::BadChecksum:
        // A checksum failure is answered with the ESC class and the default error field.
        r.klass = proto::ESC;
        return r;
    case proto::ParseStatus::Ok:
        // A request with a sub-address other than ' ' falls out of the switch and is refused as an
        // unknown command.
        if (parsed.request.subAddress != ' ') break;
        return c.handle(parsed.request);
    // A frame the decoder rejects still gets an item error if it has the shape of a known command.
    // Field 1 must be ' ', the command one of ' ', P, a or q, and the data length 0 for 'a', 4 for
    // ' ', 8 otherwise. Example: a 'P' frame with eight data characters gets ErrOutOfRange if the
    // first four are hex, else ErrUnknownItem.
    case proto::ParseStatus::Malformed: {
        const char cmd = r.command;
        const bool known = cmd == ' ' || cmd == 'P' || cmd == 'a' || cmd == 'q';
        const std::size_t want = cmd == 'a' ? 0 : (cmd == ' ' ? 4 : 8);
        if (fields.size() < 3 || fields[1] != ' ' || !known || rest.size() != want) break;
        r.klass = proto::NAK;
        r.error = proto::isHex4(rest.substr(0, 4)) ? proto::ErrOutOfRange : proto::ErrUnknownItem;
        return r;
    }
    }
    // Every other case ends up here.
    r.klass = proto::NAK;
    r.error = proto::ErrUnknownCommand;
    return r;
}

Emission ControllerBank::answer(std::string_view f) {
    // Every frame passed in is counted, even one rejected just below; fault matching uses this
    // count.
    ++frames_;
    update();
    if (f.size() < 7 || f.front() != proto::STX || f[f.size() - 3] != proto::ETX) return {};
    SimController* c = controller(proto::channelOfAddress(f[1]));
    if (!c || off_[static_cast<std::size_t>(c->channel())]) return {};  // an absent address stays silent

    const char command = f[3];
    const std::string_view item =
        (command != 'a' && f.size() >= 11) ? f.substr(4, 4) : std::string_view();
    Fault* fault = nullptr;
    // Faults are tried in the order they were added, and only the first match applies. A positive
    // count is decremented on each match.
    for (auto& candidate : faults_) {
        if (candidate.matches(c->channel(), command, item, frames_)) {
            fault = &candidate;
            if (fault->count > 0) --fault->count;
            break;
        }
    }

    proto::Reply reply;
    if (fault && fault->kind == FaultKind::Silence) return {};
    // Nak and Corrupt build their reply without calling replyTo, so the controller never sees the
    // request.
    if (fault && (fault->kind == FaultKind::Nak || fault->kind == FaultKind::Corrupt)) {
        // Refused, or not understood: either way the request has no effect.
        const bool refused = fault->kind == FaultKind::Nak;
        reply.klass = refused ? proto::NAK : proto::ESC;
        reply.address = f[1];
        // An ESC reply carries '0' in its error field.
        reply.error = refused ? fault->nakCode : '0';
        reply.command = isPrintable(command) ? command : '?';
        if (item.size() == 4 && std::all_of(item.begin(), item.end(), isPrintable)) reply.item = std::string(item);
    } else {
        reply = replyTo(f, *c);
    }

    Emission e;
    e.bytes = proto::encodeReply(reply);
    if (fault) {
        switch (fault->kind) {
        case FaultKind::Garbage: e.bytes.insert(0, fault->garbage); break;
        // The last BCC character is flipped between '0' and '1'; any other value becomes '0'.
        case FaultKind::WrongBcc: e.bytes.back() = e.bytes.back() == '0' ? '1' : '0'; break;
        case FaultKind::Late: e.delayMs = fault->delayMs; break;
        case FaultKind::Partial:
            // A partial reply is always at least one byte short. Example: with a 12-byte reply and
            // partialBytes 20, 11 bytes are sent.
            e.bytes.resize(std::min<std::size_t>(e.bytes.size() - 1, static_cast<std::size_t>(fault->partialBytes)));
            break;
        case FaultKind::Silence:
        case FaultKind::Nak:
        case FaultKind::Corrupt: break;
        }
    }
    return e;
}

std::vector<BankStream::Answer> BankStream::feed(std::string_view bytes) {
    std::vector<Answer> out;
    buf_.append(bytes);
    for (;;) {
        const auto stx = buf_.find(proto::STX);
        if (stx == std::string::npos) {
            // With no STX anywhere, the whole buffer is noise and is dropped.
            buf_.clear();
            break;
        }
        buf_.erase(0, stx);
        // A new STX before the end of this frame means it was broken off.
        const std::size_t window = std::min<std::size_t>(buf_.size(), 16);
        const auto etx = buf_.find(proto::ETX, 1);
        const auto next = buf_.find(proto::STX, 1);
        if (next != std::string::npos && next < window && (etx == std::string::npos || next < etx)) {
            buf_.erase(0, next);
            continue;
        }
        const auto len = proto::requestFrameLength(buf_);
        // An incomplete frame stays buffered until a later feed() completes it.
        if (!len) break;
        Answer a;
        a.requestBytes = *len;
        a.emission = bank_->answer(std::string_view(buf_).substr(0, *len));
        buf_.erase(0, *len);
        // A silent answer still uses up its request bytes but adds nothing to the output.
        if (!a.emission.bytes.empty()) out.push_back(std::move(a));
    }
    return out;
}

}  // namespace qvx::sim
