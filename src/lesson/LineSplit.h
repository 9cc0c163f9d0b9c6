#pragma once
// The lines of a timed transcript's text, as every reader takes them: CR LF, a lone CR and a lone
// LF each end one line.
#include <QStringView>

namespace lesson {

// Calls each(line) for every line, in order, until it returns false.
template <typename Each>
void forEachLine(QStringView all, Each &&each)
{
    for (qsizetype pos = 0; pos < all.size();) {
        qsizetype eol = pos;
        while (eol < all.size() && all[eol] != QLatin1Char('\n') && all[eol] != QLatin1Char('\r'))
            ++eol;
        const QStringView line = all.sliced(pos, eol - pos);
        pos = eol + (eol + 1 < all.size() && all[eol] == QLatin1Char('\r') && all[eol + 1] == QLatin1Char('\n') ? 2 : 1);
        if (!each(line))
            return;
    }
}

}  // namespace lesson
