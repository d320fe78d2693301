#pragma once

#include <QChar>

// Characters the row breaker's two paths both tell apart.
namespace velmorath::rowchars {

inline constexpr char16_t Tab = u'\t';
inline constexpr char16_t Hyphen = u'-';
inline constexpr char16_t LineSeparator = 0x2028;
inline constexpr char16_t SoftHyphen = 0x00ad;

inline bool isSpace(char16_t c)
{
    return QChar::isSpace(c);
}

// A space that does not allow a break after it: it joins the word it ends.
inline bool isGlueSpace(char16_t c)
{
    return QChar(c).decompositionTag() == QChar::NoBreak;
}

inline bool isBreakingSpace(char16_t c)
{
    // No space below U+0080 glues; the look-up of the others is slow.
    return c < 0x80 ? isSpace(c) : isSpace(c) && !isGlueSpace(c);
}

} // namespace velmorath::rowchars
