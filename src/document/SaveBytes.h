#pragma once

#include "document/DocumentCodec.h"

#include <functional>

class QTextDocument;

namespace velmorath {

class TextStore;

// What Save writes for a text: its paragraphs in the document file format
// (CR LF between them), encoded one by one so that no copy of the whole text
// is made. The encoder holds the bytes, or the first character the format
// cannot hold. `progress` hears the position reached every 4,096 paragraphs.
DocumentCodec::Encoder encodeForSave(const QTextDocument &document,
                                     const std::function<void(int position)> &progress = {});
// The same for a text store, read a run at a time.
DocumentCodec::Encoder encodeForSave(const TextStore &text,
                                     const std::function<void(qsizetype position)> &progress = {});

} // namespace velmorath
