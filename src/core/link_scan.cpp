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
        if (scanNext_ < kChannels || work_ == Work::Scan || held_.on || !reprobe_.empty() ||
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
    if (held_.on) {
        // The line's verdict on the read's unanswered frame is in.
        held_.on = false;
        if (watch.outages() != held_.outages) {
            cursor_ = held_.before;  // the line went out: the frame goes again
            return ScanStep::Going;
        }
        return afterScanFrame(cursor_.channel(), held_.step);
    }
    return work_ == Work::Scan ? readStep() : probeStep();
}

Link::ScanStep Link::readStep() {
    const int ch = cursor_.channel();
    HeldFrame frame{true, cursor_, CursorStep::Going, s_.Line_Watch.outages()};
    frame.step = cursorStep();
    if (frame.step != CursorStep::DeviceClosed && !lastHeard_) {
        // Unanswered: the check that follows, or the silence, says whose it was.
        held_ = frame;
        return ScanStep::Going;
    }
    return afterScanFrame(ch, frame.step);
}

Link::ScanStep Link::silentScanStep() {
    LineWatch& watch = s_.Line_Watch;
    // Every address judged: nothing waits for the line's answer, and the
    // poll asks it from here on.
    if (scanNext_ >= kChannels && work_ != Work::Scan && !held_.on && reprobe_.empty() && !watch.probesUndecided()) {
        scanNext_ = 0;
        return ScanStep::Done;
    }
    const qint64 start = com_.clockMs();
    ScanStep result = ScanStep::Going;
    if (!watch.mayProbeInSilence(start, com_.timeOut())) {
        checkLine();
        return deviceWasClosed() ? ScanStep::DeviceClosed : ScanStep::Going;
    }
    // Every controller asked may be off while others answer: the scan goes
    // on a little, at a cost the silence bounds.
    if (held_.on) {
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

void Link::takeProbeVerdicts() {
    LineWatch::ProbeVerdicts v = s_.Line_Watch.takeProbeVerdicts();
    // Probed again first, in the order they were probed.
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
    // A damaged reply says that something answers, not its unit: the
    // address is probed again before the scan ends, once.
    if (replyClassOf(probe) == ReplyClass::ChecksumError && !probeDamaged_[std::size_t(ch)]) {
        probeDamaged_[std::size_t(ch)] = true;
        s_.NoConnect(ch) = 1;
        m.Connect_Code(ch) = 0;
        damagedProbes_.push_back(ch);
        return nextScanAddress(!again);
    }
    m.Connect_Code(ch) = Hex4_Value(com_.Comm_GetData(probe, 1));
    // What it measures shows once its poll has read it.
    m.Unread(ch) |= Unread::Monitored;
    wordsUnread_[std::size_t(ch)] = true;
    readFromWalk_ = !again;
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
    const CursorStep step = cursorStep();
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
    clearMissed_ = false;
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
        if (silent && !watch.mayProbeInSilence(com_.clockMs(), com_.timeOut())) {
            checkLine();
            view_.SelectDispItem();
            return;
        }
        if (silent) clearMissOutages_ = watch.outages();  // a command unanswered is taken as its own miss
        // An unanswered clear command: the controller's own miss moves on
        // (it gets none); one the line lost goes again.
        if (std::exchange(clearMissed_, false) && watch.outages() == clearMissOutages_) ++clearNext_;
        while (clearNext_ < kChannels && s_.NoConnect(clearNext_) != 0) ++clearNext_;
        if (clearNext_ < kChannels) {
            const qint64 start = com_.clockMs();
            sendClearCommand(clearNext_);
            if (silent) watch.probedInSilence(std::max<qint64>(com_.clockMs() - start, 1));
            view_.SelectDispItem();
            return;
        }
        clear_ = ClearPhase::Rescan;
        scanNext_ = 0;
        reprobe_.clear();
        held_ = {};
    }
    const ScanStep step = scanStep();
    // Each channel shows what the rescan read from it at once.
    view_.SelectDispItem();
    if (step != ScanStep::Done) return;
    clear_ = ClearPhase::None;
    showLogBoxes();
    view_.dataClearRunning(false);
}

void Link::sendClearCommand(int ch) {
    // The clear command alone waits 500 ms for its reply; everything else
    // (a request let through between two commands, the rescan) keeps the
    // time-out the operator chose, which the menu shows throughout.
    const int operatorMs = com_.timeOut();
    const quint64 outages = s_.Line_Watch.outages();
    com_.Comm_SetTimeOut(kClearTimeoutMs);
    const QString reply = transact(ch, kWrite, QString::fromLatin1(kProbeItem), QString::fromLatin1(kClearCode), 3,
                                   LineWatch::Ask::Clear);
    com_.Comm_SetTimeOut(operatorMs);
    if (deviceWasClosed()) {
        // Nothing went out: the command is sent once the device is back.
        showDeviceWait();
        return;
    }
    // From its clear command on, nothing read from the controller before it
    // is shown as current.
    MonitorData& m = s_.Monitor_Data;
    m.Unread(ch) = Unread::All;
    m.PvRead(ch) = false;
    judge(reply, ch, -1, true);
    if (reply.isEmpty()) {
        // Whose miss it was, the check that follows tells.
        clearMissed_ = true;
        clearMissOutages_ = outages;
        return;
    }
    ++clearNext_;
}


}  // namespace qvx
