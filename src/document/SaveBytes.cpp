#include "document/SaveBytes.h"

#include <QTextBlock>
#include <QTextDocument>

namespace velmorath {

DocumentCodec::Encoder encodeForSave(const QTextDocument &document,
                                     const std::function<void(int position)> &progress)
{
    DocumentCodec::Encoder encoder(document.characterCount());
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            encoder.lineEnd();
        if (!encoder.feed(block.text()))
            break;
        if (++count % 4096 == 0 && progress)
            progress(block.position());
    }
    return encoder;
}

} // namespace velmorath
