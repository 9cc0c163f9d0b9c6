#pragma once
// Lets a failing comparison show a QString as text rather than as a list of code units.
#include <QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
