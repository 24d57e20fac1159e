// The waiting line work and its rules: the order asked, a re-read not asked
// twice, the re-reads wanted at an answer, and what is still to be written.
#include "line_queue.h"

#include <algorithm>

#include "qvx720_inc.h"

namespace qvx {

bool LineRequest::isChain() const { return state == Com_WriteAll || state == Com_WriteSelect; }

LineRequest LineRequest::reReadOf(int ch) {
    LineRequest r;
    r.state = Com_ReRead;
    r.ch = static_cast<qint16>(ch);
    return r;
}

void LineQueue::push(LineRequest r) {
    // A started head is already under way, so the re-read check and other scans start just after
    // it.
    const auto first = items_.begin() + (started_ ? 1 : 0);
    if (r.state == Com_ReRead) {
        // The last waiting request of the same channel is looked for from the back; when it is a
        // re-read, the new one is dropped. A queue of WriteOne ch3 then ReRead ch3 drops a new
        // ReRead ch3, while ReRead ch3 then WriteOne ch3 queues it.
        const auto last = std::find_if(items_.rbegin(), std::make_reverse_iterator(first),
                                       [&](const LineRequest& q) { return q.ch == r.ch; });
        if (last != std::make_reverse_iterator(first) && last->state == Com_ReRead) return;
    }
    items_.push_back(std::move(r));
}

void LineQueue::startHead() {
    if (!items_.empty()) started_ = true;
}

void LineQueue::popHead() {
    if (!items_.empty()) items_.pop_front();
    // The started flag clears even on an empty queue, so the next head always begins unstarted.
    started_ = false;
}

bool LineQueue::writePending(int ch, int k, const ChainCovers& covers) const {
    return std::any_of(items_.begin() + (started_ ? 1 : 0), items_.end(), [&](const LineRequest& q) {
        if (q.ch != ch) return false;
        if (q.state == Com_WriteOne) return q.item == k;
        // A chain counts only when covers is given and reports item k written.
        return q.isChain() && covers && covers(q.state, k);
    });
}

void LineQueue::dropWaiting() { items_.erase(items_.begin() + (started_ ? 1 : 0), items_.end()); }

bool LineQueue::holdsChain() const {
    return std::any_of(items_.begin(), items_.end(), [](const LineRequest& q) { return q.isChain(); });
}

}  // namespace qvx
