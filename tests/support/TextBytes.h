#pragma once
// File contents for the text tests: byte literals that may hold NUL, and text in legacy encodings.
#include <QByteArray>
#include <QString>
#include <QStringEncoder>

inline QByteArray bytesOf(const char *s, qsizetype n) { return QByteArray(s, n); }
// A string literal's bytes, NULs included.
#define B(lit) bytesOf(lit, sizeof(lit) - 1)

inline QByteArray encodedAs(const char *encoding, const QString &s)
{
    QStringEncoder enc(encoding);
    return enc.encode(s);
}
inline QByteArray gb18030(const QString &s) { return encodedAs("GB18030", s); }
inline QByteArray big5(const QString &s) { return encodedAs("Big5", s); }
