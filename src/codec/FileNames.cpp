/*
 * Finds the last dot of the path's final component, skipping dots that lead the name.
 */
#include "codec/FileNames.h"

namespace codec {

qsizetype extensionDot(QStringView path)
{
    qsizetype stem = path.lastIndexOf(QLatin1Char('/')) + 1;
    while (stem < path.size() && path.at(stem) == QLatin1Char('.'))
        ++stem;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < stem ? -1 : dot;
}

}  // namespace codec
