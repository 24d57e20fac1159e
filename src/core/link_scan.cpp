// The start-up scan, a channel's re-read and the data clear with its rescan,
// each stepped one frame a tick.
#include "link.h"

#include <algorithm>
#include <utility>

#include "link_internal.h"
#include "preferences.h"

namespace qvx {

using namespace linkdetail;

std::vector<int> bulkReadItems(qint16 opt, qint16 type) {
    std::vector<int> items;
    items.reserve(54);
    const bool cooling = has(opt, OptionBit::HeatingCooling);
    const bool hb1 = has(opt, OptionBit::HeaterBurnout1);
    const bool hb2 = has(opt, OptionBit::HeaterBurnout2);
    const bool item63 = (static_cast<quint16>(type) & TypeBit::TypeMask) == TypeBit::TypeItem63;
    for (int k = Item::FirstSetting; k <= Item::LastSetting; ++k) {
        switch (k) {
        case 13: case 17: case 28: case 35: case 36: case 37: case 38:
            if (!cooling) continue;
            break;
        case 23:
            if (!hb1) continue;
            break;
        case 62:
            if (!hb2) continue;
            break;
        case 63:
            if (!item63) continue;
            break;
        default: break;
        }
        items.push_back(k);
    }
    return items;
}


// ---------------------------------------------------------------- scan, re-read, clear

bool Link::anyPresent() const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (s_.NoConnect(ch) == 0) return true;
    return false;
}

Link::ScanStep Link::scanStep() {
    // What needs no frame (a verdict taken, an address judged) goes on to
    // the next that does: one transaction a step, and the scan ends with
    // the step that leaves nothing to do.
    for (int n = 0; n < 4; ++n) {
        const quint64 before = transactions_;
        const ScanStep step = scanAction();
        if (step != ScanStep::Going) return step;
        if (transactions_ == before) continue;
        takeProbeVerdicts();
        const LineWatch& watch = s_.Line_Watch;
        if (scanNext_ < kChannels || work_ == Work::Scan || held_.on || !reprobe_.empty() || rescanClear_ >= 0 ||
            watch.probesUndecided() || watch.checkWanted() || watch.line() != LineIs::Answering)
            return step;
        scanNext_ = 0;
        return ScanStep::Done;
    }
    return ScanStep::Going;
}

Link::ScanStep Link::scanAction() {
    LineWatch& watch = s_.Line_Watch;
    if (watch.checkWanted()) {
        checkLine();
        return deviceWasClosed() ? ScanStep::DeviceClosed : ScanStep::Going;
    }
    takeProbeVerdicts();
    if (watch.line() == LineIs::Silent) return silentScanStep();
    if (rescanClear_ >= 0) return rescanClearStep();
    return work_ == Work::Scan ? readStep() : probeStep();
}

Link::ScanStep Link::readStep() {
    const int ch = cursor_.channel();
    const CursorStep step = workStep();
    // Unanswered: the check that follows, or the silence, says whose it was.
    if (held_.on) return ScanStep::Going;
    return afterScanFrame(ch, step);
}

Link::ScanStep Link::rescanClearStep() {
    const int ch = rescanClear_;
    switch (clearCommandStep(ch)) {
    case ClearStep::Waiting:
    case ClearStep::Again: return ScanStep::Going;
    case ClearStep::DeviceClosed: return ScanStep::DeviceClosed;
    case ClearStep::Cleared:
        rescanClear_ = -1;
        startWork(Work::Scan, ch, scanFrames());
        return ScanStep::Going;
    case ClearStep::OwnMiss:
    case ClearStep::Lost: break;
    }
    return rescanClearFailed();
}

Link::ScanStep Link::rescanClearFailed() {
    const int ch = rescanClear_;
    // Not cleared: nothing of it is read before it is; its address is
    // probed again, and a controller that answers gets its command then.
    rescanClear_ = -1;
    s_.NoConnect(ch) = 1;
    s_.Monitor_Data.Connect_Code(ch) = 0;
    reprobe_.push_back(ch);
    return nextScanAddress(readFromWalk_);
}

Link::ScanStep Link::silentScanStep() {
    LineWatch& watch = s_.Line_Watch;
    // Every address judged: nothing waits for the line's answer, and the
    // poll asks it from here on.
    if (scanNext_ >= kChannels && work_ != Work::Scan && !held_.on && reprobe_.empty() && rescanClear_ < 0 &&
        !watch.probesUndecided()) {
        scanNext_ = 0;
        return ScanStep::Done;
    }
    const qint64 start = com_.clockMs();
    ScanStep result = ScanStep::Going;
    if (watch.checksInSilence(start, com_.timeOut())) {
        checkLine();
        return deviceWasClosed() ? ScanStep::DeviceClosed : ScanStep::Going;
    }
    // Every controller asked may be off while others answer: the scan goes
    // on a little, at a cost the silence bounds.
    if (rescanClear_ >= 0 && clearHeld_.on) {
        // Its clear command's miss stays undecided: its address is probed again.
        clearHeld_.on = false;
        result = rescanClearFailed();
    } else if (rescanClear_ >= 0) {
        result = rescanClearStep();
    } else if (held_.on) {
        held_.on = false;  // the read's miss is taken as its own
        result = afterScanFrame(cursor_.channel(), held_.step);
    } else if (work_ == Work::Scan) {
        result = readStep();
    } else {
        if (scanNext_ >= kChannels) {
            // The walk is over: the absent addresses in turn, for a controller
            // that was off at its probe.
            for (int n = 0; n < kChannels; ++n) {
                silentProbeNext_ = (silentProbeNext_ + 1) % kChannels;
                if (s_.NoConnect(silentProbeNext_) != 0) break;
            }
            reprobe_.push_front(silentProbeNext_);
        }
        result = probeStep();
    }
    watch.probedInSilence(std::max<qint64>(com_.clockMs() - start, 1));
    return result;
}

void Link::lateReply(int ch) {
    const bool scanning = s_.Write_Request.Com_State == Com_FirstRead || clear_ == ClearPhase::Rescan;
    if (!scanning || ch < 0 || ch >= kChannels || s_.NoConnect(ch) == 0 || probeDamaged_[std::size_t(ch)]) return;
    if (ch >= scanNext_ || std::find(reprobe_.begin(), reprobe_.end(), ch) != reprobe_.end()) return;
    probeDamaged_[std::size_t(ch)] = true;
    s_.Line_Watch.probeAgain(ch);
    reprobe_.push_back(ch);
}

void Link::takeProbeVerdicts() {
    LineWatch::ProbeVerdicts v = s_.Line_Watch.takeProbeVerdicts();
    // Probed again first, in the order they were probed; an address already
    // waiting (its late reply came meanwhile) once.
    std::erase_if(v.again, [this](int ch) { return std::find(reprobe_.begin(), reprobe_.end(), ch) != reprobe_.end(); });
    reprobe_.insert(reprobe_.begin(), v.again.begin(), v.again.end());
}

Link::ScanStep Link::probeStep() {
    const bool again = !reprobe_.empty();
    if (!again && scanNext_ >= kChannels) return nextScanAddress(false);
    const int ch = again ? reprobe_.front() : scanNext_;
    if (ch == 0 && !again) {
        s_.Com_Adr = QStringLiteral(" ");
        s_.Com_SubAdr = QStringLiteral(" ");
        com_.Comm_PreRead1();
        com_.Comm_PreRead2();
        damagedProbes_.clear();
        probeDamaged_.fill(false);
        s_.Line_Watch.scanStarts();
    }
    MonitorData& m = s_.Monitor_Data;
    const QString probe = transact(ch, kRead, QString::fromLatin1(kProbeItem), QString(), 1, LineWatch::Ask::Probe);
    if (deviceWasClosed()) {
        // The address waits for the device.
        showDeviceWait();
        return ScanStep::DeviceClosed;
    }
    if (again) reprobe_.pop_front();
    s_.NoConnect(ch) = 0;
    // A damaged reply, or one cut off, says that something answers, not its
    // unit: the address gets a second probe, inside the walk or after it.
    const bool damaged = replyClassOf(probe) == ReplyClass::ChecksumError || (probe.isEmpty() && com_.lastCut());
    if (damaged && !probeDamaged_[std::size_t(ch)]) {
        probeDamaged_[std::size_t(ch)] = true;
        s_.Line_Watch.probeAgain(ch);
        s_.NoConnect(ch) = 1;
        m.Connect_Code(ch) = 0;
        if (!again && scanNext_ < kChannels)
            damagedProbes_.push_back(ch);
        else
            reprobe_.push_back(ch);
        return nextScanAddress(!again);
    }
    if (probe.isEmpty()) {
        // Empty, unless the line watch finds the line went out around it:
        // then it is probed again.
        s_.NoConnect(ch) = 1;
        statusAcked_[std::size_t(ch)] = false;
        lineQueue().forgetReRead(ch);
        // A controller that no longer answers has no unit: the displays
        // must not show its last values as live.
        m.Connect_Code(ch) = 0;
        return nextScanAddress(!again);
    }
    m.Connect_Code(ch) = Hex4_Value(com_.Comm_GetData(probe, 1));
    // What it measures shows once its poll has read it.
    m.Unread(ch) |= Unread::Monitored;
    wordsUnread_[std::size_t(ch)] = true;
    readFromWalk_ = !again;
    // A data clear's rescan: a controller that has not answered a clear
    // command yet gets it before its read.
    if (clear_ == ClearPhase::Rescan && !cleared_[std::size_t(ch)] && clearMisses_[std::size_t(ch)] < kClearTries) {
        rescanClear_ = ch;
        return ScanStep::Going;
    }
    startWork(Work::Scan, ch, scanFrames());
    return ScanStep::Going;
}

Link::ScanStep Link::afterScanFrame(int ch, CursorStep step) {
    switch (step) {
    case CursorStep::Going: return ScanStep::Going;
    case CursorStep::DeviceClosed: return ScanStep::DeviceClosed;  // the frame goes again once it is back
    case CursorStep::Cut: finishScanAddress(ch, true); break;
    case CursorStep::Ended: finishScanAddress(ch, false); break;
    }
    return nextScanAddress(readFromWalk_);
}

void Link::finishScanAddress(int ch, bool cut) {
    MonitorData& m = s_.Monitor_Data;
    // The data clear's rescan has read the settings again; what was polled
    // before the clear is current only once the poll has read it anew.
    if (clear_ == ClearPhase::Rescan) {
        m.Unread(ch) = Unread::Monitored;
        m.PvRead(ch) = false;
    }
    // A controller left in the middle of its read is read whole when it
    // answers again; its settings are not shown as read meanwhile.
    if (cut) m.Unread(ch) |= Unread::Settings;
    reReadTries_[std::size_t(ch)] = 0;
    if (cut || !cursor_.allAnswered())
        lineQueue().wantReRead(ch);
    else
        lineQueue().forgetReRead(ch);
    endWork();
    s_.UnitText(ch) = store_.read(QStringLiteral("UNIT") + channelKey3(ch), QStringLiteral("%"));
    s_.DecimalData(ch) = readInt16(store_, decimalPointKey(ch), 0);
    s_.ParaData(ch, Item::DecimalPoint) = s_.DecimalData(ch);
}

Link::ScanStep Link::nextScanAddress(bool walked) {
    if (walked && scanNext_ < kChannels) {
        view_.setScanProgress(scanNext_ + 1);
        if (++scanNext_ < kChannels) return ScanStep::Going;
        // Damaged probes are probed again once the walk is over.
        reprobe_.insert(reprobe_.end(), damagedProbes_.begin(), damagedProbes_.end());
        damagedProbes_.clear();
    }
    if (!reprobe_.empty() || scanNext_ < kChannels) return ScanStep::Going;
    LineWatch& watch = s_.Line_Watch;
    if (watch.probesUndecided()) {
        // The last probes are decided before the scan ends.
        watch.decideProbes(com_.clockMs());
        return ScanStep::Going;
    }
    scanNext_ = 0;
    return ScanStep::Done;
}

bool Link::Setdata_read() {
    ScanStep step = ScanStep::Going;
    while (step == ScanStep::Going) step = scanStep();
    return step == ScanStep::Done;
}

bool Link::ReadPara_setflg() {
    if (work_ != Work::ReRead) {
        const LineRequest* head = takeHead([](qint16 st) { return st == Com_ReRead; });
        if (!head) return true;
        const int ch = head->ch;
        s_.Com_SubAdr = QStringLiteral(" ");
        com_.Comm_PreRead1();
        com_.Comm_PreRead2();
        view_.setStatusPanel(4, strings_.text(454));
        // A re-read that does not follow an unfinished one has a reason of
        // its own (the controller asked, a write): it starts its own count.
        if (!lineQueue().reReadWanted(ch)) reReadTries_[std::size_t(ch)] = 0;
        // The rest of a read that was left before the words: from them on.
        startWork(Work::ReRead, ch, wordsUnread_[std::size_t(ch)] ? scanFrames() : settingFrames(ch));
    }
    const int ch = cursor_.channel();
    const CursorStep step = workStep();
    if (step == CursorStep::Going) return false;
    auto& tries = reReadTries_[std::size_t(ch)];
    const bool complete = step == CursorStep::Ended && cursor_.allAnswered();
    if (complete) {
        s_.Monitor_Data.Unread(ch) &= quint8(~Unread::Settings);
        tries = 0;
        lineQueue().forgetReRead(ch);
    } else if (step == CursorStep::DeviceClosed) {
        // Read again when the device is back, however often it goes.
        tries = 0;
        lineQueue().wantReRead(ch);
    } else if (++tries < kReReadTries) {
        lineQueue().wantReRead(ch);
    } else {
        // A controller that keeps leaving items unanswered is not read for ever.
        lineQueue().forgetReRead(ch);
    }
    endWork();
    s_.Write_Request.headDone();
    // A transfer whose chains wait behind the re-read shows again.
    view_.setStatusPanel(4, s_.Write_Request.Line_Queue.holdsChain() ? strings_.text(453) : QString());
    return true;
}

void Link::wantReRead(int ch) {
    lineQueue().wantReRead(ch);
    reReadTries_.at(std::size_t(ch)) = 0;
}

void Link::askReRead(int ch) { s_.Write_Request.ask(LineRequest::reReadOf(ch)); }

void Link::mnuClear_Click() {
    if (clear_ != ClearPhase::None) return;
    if (!view_.confirmDataClear()) return;
    clear_ = ClearPhase::Commands;
    clearNext_ = 0;
    cleared_.fill(false);
    clearMisses_.fill(0);
    clearDamaged_.fill(0);
    clearHeld_ = {};
    rescanClear_ = -1;
    view_.dataClearRunning(true);
    view_.setScanProgress(0);
}

void Link::dataClearStep() {
    LineWatch& watch = s_.Line_Watch;
    if (clear_ == ClearPhase::Commands) {
        // A silent line hears no clear command: checks until it answers;
        // now and then the next command goes, as the scan probes in a
        // silence, for every controller asked may be off.
        const bool silent = watch.line() == LineIs::Silent;
        if (silent && watch.checksInSilence(com_.clockMs(), com_.timeOut())) {
            checkLine();
            view_.SelectDispItem();
            return;
        }
        if (silent && std::exchange(clearHeld_.on, false)) ++clearNext_;  // it gets its command at its probe
        while (clearNext_ < kChannels && (s_.NoConnect(clearNext_) != 0 || cleared_[std::size_t(clearNext_)]))
            ++clearNext_;
        if (clearNext_ < kChannels) {
            const qint64 start = com_.clockMs();
            switch (clearCommandStep(clearNext_)) {
            case ClearStep::Cleared:
            case ClearStep::OwnMiss:
            case ClearStep::Lost: ++clearNext_; break;  // one not cleared gets it at its rescan probe
            case ClearStep::Again:
            case ClearStep::Waiting:
            case ClearStep::DeviceClosed: break;
            }
            if (silent) watch.probedInSilence(std::max<qint64>(com_.clockMs() - start, 1));
            view_.SelectDispItem();
            return;
        }
        clear_ = ClearPhase::Rescan;
        scanNext_ = 0;
        reprobe_.clear();
        held_ = {};
        clearHeld_ = {};
        rescanClear_ = -1;
    }
    const ScanStep step = scanStep();
    // Each channel shows what the rescan read from it at once.
    view_.SelectDispItem();
    if (step != ScanStep::Done) return;
    clear_ = ClearPhase::None;
    showLogBoxes();
    view_.dataClearRunning(false);
}

Link::ClearStep Link::clearCommandStep(int ch) {
    const LineWatch& watch = s_.Line_Watch;
    if (clearHeld_.on) {
        // The device gone took the verdict: the command goes again once it is back.
        if (watch.checkWanted() || watch.line() == LineIs::Silent) return ClearStep::Waiting;
        clearHeld_.on = false;
        if (watch.doubts() == clearHeld_.doubts) {
            ++clearMisses_[std::size_t(ch)];
            return ClearStep::OwnMiss;
        }
        // The line went out around it: it goes again.
    }
    const bool out = watch.line() != LineIs::Answering;
    const quint64 doubts = watch.doubts();
    const QString reply = sendClearCommand(ch);
    if (deviceWasClosed()) {
        // Nothing went out: the command is sent once the device is back.
        showDeviceWait();
        return ClearStep::DeviceClosed;
    }
    switch (replyClassOf(reply)) {
    case ReplyClass::Ack:
    case ReplyClass::Nak:
        cleared_[std::size_t(ch)] = true;
        clearDamaged_[std::size_t(ch)] = 0;
        return ClearStep::Cleared;
    case ReplyClass::ChecksumError:
        // It answered, but whether it took the command is not known: once more.
        if (++clearDamaged_[std::size_t(ch)] < 2) return ClearStep::Again;
        clearDamaged_[std::size_t(ch)] = 0;
        ++clearMisses_[std::size_t(ch)];
        return ClearStep::OwnMiss;
    case ReplyClass::None: break;
    }
    // Unanswered on a line known to be out, or never on the line: nobody's miss.
    if (out || !com_.lastReachedLine()) return ClearStep::Lost;
    // Whose miss it was, the check that follows tells.
    clearHeld_ = {true, doubts};
    return ClearStep::Waiting;
}

QString Link::sendClearCommand(int ch) {
    // The clear command alone waits 500 ms for its reply; everything else
    // (a request let through between two commands, the rescan) keeps the
    // time-out the operator chose, which the menu shows throughout.
    const int operatorMs = com_.timeOut();
    com_.Comm_SetTimeOut(kClearTimeoutMs);
    const QString reply = transact(ch, kWrite, QString::fromLatin1(kProbeItem), QString::fromLatin1(kClearCode), 3,
                                   LineWatch::Ask::Clear);
    com_.Comm_SetTimeOut(operatorMs);
    if (deviceWasClosed()) return reply;
    // From its clear command on, nothing read from the controller before it
    // is shown as current.
    MonitorData& m = s_.Monitor_Data;
    m.Unread(ch) = Unread::All;
    m.PvRead(ch) = false;
    judge(reply, ch, -1, true);
    return reply;
}


}  // namespace qvx
