#pragma once

#include "textarea/TextStore.h"

#include <algorithm>

namespace velmorath {

// What the edits since it was last asked changed of a store's text, as
// QTextDocument sums up an edit step: where the change starts, and how many
// characters went out and came in between the text before it and the
// characters after it, which are as they were. Kept from the store's own
// reports, so it costs the same in any text.
class ChangedRange : public TextStore::Observer {
public:
    explicit ChangedRange(TextStore &store) : store_(store) { store_.addObserver(this); }
    ~ChangedRange() override { store_.removeObserver(this); }
    ChangedRange(const ChangedRange &) = delete;
    ChangedRange &operator=(const ChangedRange &) = delete;

    struct Change {
        qsizetype from = 0;
        qsizetype removed = 0;
        qsizetype added = 0;
    };
    // The change since the last call, nothing when no edit came; then
    // starts afresh.
    Change take()
    {
        if (!any_)
            return {};
        any_ = false;
        const qsizetype length = store_.length();
        const qsizetype head = std::min({head_, lengthBefore_, length});
        const qsizetype tail = std::min(tail_, std::min(lengthBefore_, length) - head);
        return {head, lengthBefore_ - head - tail, length - head - tail};
    }

    void aboutToRemove(qsizetype, qsizetype) override {}
    void removed(qsizetype from, qsizetype count) override
    {
        note(from, store_.length() + count, store_.length() - from);
    }
    void inserted(qsizetype from, qsizetype count) override
    {
        note(from, store_.length() - count, store_.length() - from - count);
    }

private:
    // An edit at `from`, the text `lengthBefore` long before it and the
    // last `after` characters untouched by it.
    void note(qsizetype from, qsizetype lengthBefore, qsizetype after)
    {
        if (!any_) {
            any_ = true;
            lengthBefore_ = lengthBefore;
            head_ = from;
            tail_ = after;
            return;
        }
        head_ = std::min(head_, from);
        tail_ = std::min(tail_, after);
    }

    TextStore &store_;
    bool any_ = false;
    qsizetype lengthBefore_ = 0;
    qsizetype head_ = 0; // characters at the start untouched since
    qsizetype tail_ = 0; // and at the end
};

} // namespace velmorath
