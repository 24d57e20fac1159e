// The line work that waits for the link, in the order it was asked: single
// writes, write-all and write-selected chains (a transfer's among them) and
// re-reads, and the channels to be re-read once they answer again. Its head
// is the request the link serves next, or serves now once started: the link
// sends what the head carries. No link and no window are needed to use it.
#pragma once

#include <QString>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <set>
#include <vector>

namespace qvx {

// One request for line work. A write carries the values it sends, taken when
// the operator gave them, so that whatever is read from the controller
// meanwhile never changes what goes out.
struct LineRequest {
    qint16 state = 0;  // Com_WriteOne, Com_WriteAll, Com_WriteSelect or Com_ReRead
    qint16 ch = 0;
    qint16 item = 0;  // a single write's item index and code
    QString code;
    qint16 value = 0;     // a single write's value
    bool reRead = false;  // the single write asks for a re-read of its channel once done
    std::vector<qint16> values;  // a chain's values by item index

    bool isChain() const;
    // A re-read of channel ch's settings.
    static LineRequest reReadOf(int ch);
};

// Which items a chain writes (the write-selected chain follows its boxes).
using ChainCovers = std::function<bool(qint16 state, int item)>;

class LineQueue {
public:
    // Queues r at the end. Every write goes out in the order asked, none
    // removed or merged: a write asked between two of one item may depend on
    // the first (an SV checked against a scaling high written before it). A
    // re-read alone is not queued again while one of its channel waits with
    // nothing of that channel behind it, which changes nothing on the line.
    void push(LineRequest r);

    // The request served next, or the one under way; null when none waits.
    const LineRequest* head() const { return items_.empty() ? nullptr : &items_.front(); }
    bool headStarted() const { return started_; }
    // The link begins the head's work: it is no longer "not yet sent".
    void startHead();
    // The head's work has ended (or it was never started): it leaves the queue.
    void popHead();

    // A write of item k of channel ch is still to go out: what a read brings
    // for it is not stored over the operator's value.
    bool writePending(int ch, int k, const ChainCovers& covers) const;
    // A chain is waiting or under way: a transfer is not over.
    bool holdsChain() const;
    // The end of the program: what has not started is not sent. The head
    // under way stays until the link ends it.
    void dropWaiting();

    // The channel's settings shown may not be its controller's (a write
    // without its read-back, a chain link not taken, a read left unfinished):
    // it is re-read at its next answer, until a re-read of it ends whole or
    // the link gives up on it.
    void wantReRead(int ch) { reReadWanted_.insert(ch); }
    void forgetReRead(int ch) { reReadWanted_.erase(ch); }
    bool reReadWanted(int ch) const { return reReadWanted_.count(ch) != 0; }

    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const std::deque<LineRequest>& requests() const { return items_; }

private:
    std::deque<LineRequest> items_;
    bool started_ = false;  // the head is under way
    std::set<int> reReadWanted_;
};

}  // namespace qvx
