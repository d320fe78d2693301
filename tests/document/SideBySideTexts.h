// The texts the side-by-side runs load and paste, made from a seed so that
// a run can be replayed: accented words in short lines, tabs, paragraphs
// just under and just over the long-paragraph length, runs without spaces,
// NUL and C1 controls, one huge line.
#pragma once

#include "textarea/RowCounter.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <iterator>

namespace velmorath::test {

// Words are drawn by index, so adding, removing or moving one changes the texts that existing
// seeds give. The bytes are UTF-8 and must be decoded before characters are counted.
inline const char *const Words[] = {
    "ação",   "coração",    "pão",    "mãe",       "você",   "já",      "está",   "é",
    "órgão",  "informação", "câmara", "ônibus",    "àquela", "saúde",   "país",   "avô",
    "avó",    "três",       "açúcar", "português", "lá",     "até",     "também", "não",
    "só",     "água",       "café",   "maçã",      "régua",  "época",   "fácil",  "último",
    "casa",   "de",         "o",      "a",         "que",    "palavra", "texto",  "linha",
    "janela", "rua",        "muito",  "bem",       "com",    "para",    "uma",    "ecrã"};

// Each call advances the caller's generator, so the number and order of draws are part of what a
// seed replays.
inline QString word(QRandomGenerator &random)
{
    return QString::fromUtf8(Words[random.bounded(int(std::size(Words)))]);
}

// Overshoots by whole words, then cuts to the exact length, perhaps inside a word: 10 characters
// of "coração linha " give "coração li".
inline QString wordsOf(QRandomGenerator &random, int characters)
{
    QString text;
    while (text.size() < characters)
        text += word(random) + QLatin1Char(' ');
    return text.left(characters);
}

inline QString shortLines(QRandomGenerator &random, int lines, bool tabs = false)
{
    QStringList list;
    for (int i = 0; i < lines; ++i) {
        QString line;
        const int count = random.bounded(i % 9 == 0 ? 60 : 16);
        for (int w = 0; w < count; ++w) {
            // Without tabs the condition stops before drawing, so the flag also changes which
            // words follow.
            if (tabs && random.bounded(3) == 0)
                line += QString(1 + random.bounded(3), QLatin1Char('\t'));
            line += word(random) + (w + 1 < count ? QStringLiteral(" ") : QString());
        }
        list << line;
    }
    return list.join(QLatin1Char('\n'));
}

inline QString noSpaces(QRandomGenerator &random, int characters)
{
    const QString letters = QStringLiteral("abcdefghijlmnoprstuváéçãõ");
    QString text;
    text.reserve(characters);
    while (text.size() < characters)
        text += letters.at(random.bounded(int(letters.size())));
    return text;
}

inline QString withControls(QRandomGenerator &random, int lines)
{
    QStringList list;
    for (int i = 0; i < lines; ++i) {
        QString line;
        for (int w = random.bounded(20); w > 0; --w) {
            line += word(random);
            // One word in six is followed by a NUL and one in six by a control from 0x80 to 0x9F,
            // on average; the rest get only the blank.
            const int r = random.bounded(6);
            if (r == 0)
                line += QChar(0);
            else if (r == 1)
                line += QChar(0x80 + random.bounded(0x20));
            line += QLatin1Char(' ');
        }
        list << line;
    }
    return list.join(QLatin1Char('\n'));
}

// qHash differs from run to run.
inline quint32 stableHash(const QString &text)
{
    // Unsigned arithmetic wraps at 32 bits, so the same text gives the same value in every run.
    quint32 hash = 2166136261u;
    for (QChar c : text)
        hash = (hash ^ c.unicode()) * 16777619u;
    return hash;
}

struct Kind {
    const char *name;
    int steps; // by default, per seed
};

// The names must match the comparisons in textOf, which returns an empty text for a name it does
// not know.
inline const Kind Kinds[] = {
    {"accented lines", 900}, {"tabs", 600},       {"just under long", 500}, {"just over long", 500},
    {"no spaces", 400},      {"nul and c1", 600}, {"huge line", 250},
};

inline QString textOf(const QString &kind, quint32 seed)
{
    // Mixing in the kind gives kinds that share a seed different random sequences.
    QRandomGenerator random(seed * 7919u + stableHash(kind));
    const int longest = RowCounter::DefaultLongParagraph;
    // The middle is an argument, so it is drawn before the short lines around it.
    const auto around = [&](const QString &middle) {
        return shortLines(random, 12) + QLatin1Char('\n') + middle + QLatin1Char('\n') +
               shortLines(random, 12);
    };
    if (kind == "accented lines")
        return shortLines(random, 150 + random.bounded(250));
    if (kind == "tabs")
        return shortLines(random, 120, true);
    // Gives longest - 40 to longest - 1 characters, while the next kind starts at exactly longest,
    // so the two meet at the limit without overlapping.
    if (kind == "just under long")
        return around(wordsOf(random, longest - 1 - random.bounded(40)));
    if (kind == "just over long")
        return around(wordsOf(random, longest + random.bounded(60)));
    if (kind == "no spaces")
        return around(noSpaces(random, longest + 1 + random.bounded(300)));
    if (kind == "nul and c1")
        return withControls(random, 150);
    if (kind == "huge line")
        return around(wordsOf(random, 300'000 + random.bounded(200'000)));
    return {};
}

// What a paste brings: short bits, or whole lines and paragraphs.
inline QString pasteText(quint32 seed, int length)
{
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < length) {
        text += word(random);
        // Pastes over 200 characters get a line end after about one word in 40, shorter ones after
        // one in 8; tabs are as frequent.
        const int r = random.bounded(length > 200 ? 40 : 8);
        text += r == 0 ? QLatin1Char('\n') : r == 1 ? QLatin1Char('\t') : QLatin1Char(' ');
    }
    return text.left(length);
}

} // namespace velmorath::test
