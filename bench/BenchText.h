/*
 * Builds a repeatable benchmark text by cycling through a fixed word list, encoded once, so equal
 * sizes give identical bytes.
 */
#pragma once

#include "document/DocumentCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmorath::bench {

// 100-character lines of Portuguese words with accents, CR LF after each,
// in the file format's bytes.
inline QByteArray generateText(qint64 size)
{
    static const QList<QByteArray> words = [] {
        QList<QByteArray> encoded;
        for (const char *word : {"ação", "coração", "é", "pão", "avô", "criança", "último", "órgão",
                                 "céu", "maçã", "você", "três", "além", "fóssil"}) {
            encoded.append(QByteArray());
            DocumentCodec::encode(QString::fromUtf8(word), encoded.last());
        }
        return encoded;
    }();
    QByteArray file;
    // Only whole 102-byte lines are added, so the result can pass size by up to 101 bytes, within
    // the spare 128.
    file.reserve(size + 128);
    QByteArray line;
    int next = 0;
    while (file.size() < size) {
        line.clear();
        while (line.size() < 100) {
            line += words[next++ % words.size()] + ' ';
        }
        // The last word may run past 100 bytes and is cut; the next line starts with the word
        // after it.
        line.truncate(100);
        file += line + "\r\n";
    }
    return file;
}

} // namespace velmorath::bench
