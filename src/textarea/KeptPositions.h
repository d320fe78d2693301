#pragma once

#include "textarea/TextStore.h"

#include <initializer_list>
#include <vector>

namespace velmorath {

// Positions that follow the text's edits as a QTextCursor follows them:
// text put in at or before one moves it on, text taken out around one
// brings it to where the text was. A negative position is none and stays.
class KeptPositions : public TextStore::Observer {
public:
    KeptPositions(TextStore &store, std::initializer_list<qsizetype *> positions)
        : store_(store), positions_(positions)
    {
        store_.addObserver(this);
    }
    ~KeptPositions() override { store_.removeObserver(this); }
    KeptPositions(const KeptPositions &) = delete;
    KeptPositions &operator=(const KeptPositions &) = delete;

    void aboutToRemove(qsizetype, qsizetype) override {}
    void removed(qsizetype from, qsizetype count) override
    {
        for (qsizetype *position : positions_) {
            if (*position >= from)
                *position = *position < from + count ? from : *position - count;
        }
    }
    void inserted(qsizetype from, qsizetype count) override
    {
        for (qsizetype *position : positions_) {
            if (*position >= from)
                *position += count;
        }
    }

private:
    TextStore &store_;
    std::vector<qsizetype *> positions_;
};

} // namespace velmorath
