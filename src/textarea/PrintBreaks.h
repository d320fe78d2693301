#pragma once

#include <QString>
#include <QStringView>

namespace velmorath::PrintBreaks {

// Characters after which a run without a space gets break opportunities.
inline constexpr int LongRun = 256;
// At most this many characters between two of the opportunities added.
inline constexpr int Spacing = 8;

// The text with a zero-width space (U+200B) every Spacing characters inside
// each run of more than LongRun characters without white space. Qt's layout,
// which prints the text, looks for a line's end in a run without a break
// opportunity in time that grows with the square of the run: a megabyte
// without a space takes about a minute. The added characters take no room
// and print nothing; a row of such a run ends up to Spacing - 1 characters
// short of the edge. Clusters (surrogate pairs, combining marks) stay whole.
QString withBreakOpportunities(QStringView text);

} // namespace velmorath::PrintBreaks
