#pragma once
// File contents for the text tests: byte literals that may hold NUL, and GB18030 bytes.
#include <QByteArray>
#include <QString>
#include <QStringEncoder>

inline QByteArray bytesOf(const char *s, qsizetype n) { return QByteArray(s, n); }
// A string literal's bytes, NULs included.
#define B(lit) bytesOf(lit, sizeof(lit) - 1)

inline QByteArray gb18030(const QString &s)
{
    QStringEncoder enc("GB18030");
    return enc.encode(s);
}
