#include "textarea/SaveBytes.h"

#include "textarea/TextStore.h"

namespace velmorath {

namespace {

constexpr qsizetype PieceBytes = 1 << 20;

// Feeds the store run by run to `encoder`, then `take` while it returns true;
// stops at the first character that cannot be encoded. The store reads its
// line ends back as LF, which the encoder writes as the format's; progress
// hears where every 4,096th paragraph starts.
bool encodeRuns(const TextStore &text, DocumentCodec::Encoder &encoder,
                const std::function<bool()> &take,
                const std::function<void(qsizetype position)> &progress)
{
    qsizetype position = 0;
    qsizetype paragraph = 0;
    bool going = true;
    text.visit([&](QStringView run) {
        going = going && encoder.feed(run) && (!take || take());
        for (qsizetype at = run.indexOf(QLatin1Char('\n')); progress && going && at >= 0;
             at = run.indexOf(QLatin1Char('\n'), at + 1)) {
            if (++paragraph % 4096 == 4095)
                progress(position + at + 1);
        }
        position += run.size();
    });
    return going;
}

} // namespace

DocumentCodec::Encoder encodeForSave(const TextStore &text,
                                     const std::function<void(qsizetype position)> &progress)
{
    DocumentCodec::Encoder encoder(text.length());
    encodeRuns(text, encoder, {}, progress);
    return encoder;
}

SaveMeasure measureForSave(const TextStore &text,
                           const std::function<void(qsizetype position)> &progress)
{
    DocumentCodec::Encoder encoder;
    SaveMeasure measure;
    encodeRuns(
        text, encoder,
        [&] {
            measure.bytes += encoder.takeBytes().size();
            return true;
        },
        progress);
    measure.problem = encoder.problem();
    if (measure.problem)
        measure.bytes = 0;
    return measure;
}

bool produceForSave(const TextStore &text, const std::function<bool(QByteArrayView)> &sink,
                    const std::function<void(qsizetype position)> &progress)
{
    DocumentCodec::Encoder encoder;
    QByteArray piece;
    piece.reserve(PieceBytes + 2 * 16384);
    const auto flush = [&] {
        const bool taken = sink(QByteArrayView(piece));
        piece.resize(0);
        return taken;
    };
    const bool encoded = encodeRuns(
        text, encoder,
        [&] {
            piece.append(encoder.takeBytes());
            return piece.size() < PieceBytes || flush();
        },
        progress);
    return encoded && (piece.isEmpty() || flush());
}

} // namespace velmorath
