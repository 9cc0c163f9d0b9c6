/*
 * Supplies Google Test printers for QString and QByteArray, so failed assertions show strings with
 * CR, LF, NUL and the Unicode line and paragraph separators as visible tokens, and byte arrays as
 * their size plus at most their first 32 bytes in hex.
 */
#pragma once
// Readable failure output for the text tests: strings with their line breaks spelled out.
#include <QByteArray>
#include <QString>
#include <ostream>

inline std::string visible(const QString &s)
{
    std::string out;
    for (const QChar ch : s) {
        switch (ch.unicode()) {
        case u'\r': out += "\\r"; break;
        case u'\n': out += "\\n"; break;
        case 0: out += "\\0"; break;
        case 0x2028: out += "<LS>"; break;
        case 0x2029: out += "<PS>"; break;
        default: out += QString(ch).toStdString();
        }
    }
    return out;
}

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << visible(s) << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << b.size() << " bytes: " << b.left(32).toHex(' ').toStdString() << (b.size() > 32 ? " ..." : "");
}
