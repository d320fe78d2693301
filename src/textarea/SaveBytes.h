#pragma once

#include "document/DocumentCodec.h"

#include <QByteArrayView>
#include <functional>
#include <optional>

namespace velmorath {

class TextStore;

// What Save writes for a text store: its paragraphs in the document file
// format (CR LF between them), read a run at a time so that no copy of the
// whole text is made. The encoder holds the bytes, or the first character
// the format cannot hold. `progress` hears the position reached every 4,096
// paragraphs.
DocumentCodec::Encoder encodeForSave(const TextStore &text,
                                     const std::function<void(qsizetype position)> &progress = {});

// The two passes of saving a text store without holding its bytes whole.
// The first finds the first character the format cannot hold, or the exact
// number of bytes, keeping none of them.
struct SaveMeasure {
    std::optional<DocumentCodec::Unrepresentable> problem;
    qint64 bytes = 0;
};
SaveMeasure measureForSave(const TextStore &text,
                           const std::function<void(qsizetype position)> &progress = {});
// The second hands the bytes to `sink` in pieces of about a megabyte; false
// when the sink refused one or a character could not be encoded.
bool produceForSave(const TextStore &text, const std::function<bool(QByteArrayView)> &sink,
                    const std::function<void(qsizetype position)> &progress = {});

} // namespace velmorath
