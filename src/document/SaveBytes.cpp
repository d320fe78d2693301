/*
 * Feeds a document's text to an encoder and hands that encoder back, from either a QTextDocument
 * or a TextStore. Both stop feeding once the encoder refuses text, and the caller still receives
 * it in that state. Progress is optional and hears a text position now and then.
 */
#include "document/SaveBytes.h"

#include "document/TextStore.h"

#include <QTextBlock>
#include <QTextDocument>

namespace velmorath {

DocumentCodec::Encoder encodeForSave(const QTextDocument &document,
                                     const std::function<void(int position)> &progress)
{
    DocumentCodec::Encoder encoder(document.characterCount());
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Line ends go between paragraphs, so none follows the last.
        if (block != document.begin())
            encoder.lineEnd();
        if (!encoder.feed(block.text()))
            break;
        if (++count % 4096 == 0 && progress)
            progress(block.position());
    }
    return encoder;
}

DocumentCodec::Encoder encodeForSave(const TextStore &text,
                                     const std::function<void(qsizetype position)> &progress)
{
    DocumentCodec::Encoder encoder(text.length());
    qsizetype position = 0;
    qsizetype paragraph = 0;
    bool going = true;
    // The store reads its line ends back as LF, which the encoder writes as
    // the format's; progress hears where every 4,096th paragraph starts.
    text.visit([&](QStringView run) {
        going = going && encoder.feed(run);
        for (qsizetype at = run.indexOf(QLatin1Char('\n')); progress && going && at >= 0;
             at = run.indexOf(QLatin1Char('\n'), at + 1)) {
            // This counts line ends: the 4,095th is followed by paragraph 4,096, the same one the
            // block count above reports.
            if (++paragraph % 4096 == 4095)
                progress(position + at + 1);
        }
        position += run.size();
    });
    return encoder;
}

} // namespace velmorath
