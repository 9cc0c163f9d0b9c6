#pragma once
// What the fuzz targets share: a widget-capable QApplication on the offscreen platform,
// C numerics, and a check that aborts (so libFuzzer keeps the input) with a readable message.
#include <QApplication>
#include <QString>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void initQt()
{
    static int argc = 1;
    static char name[] = "velmora-fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    (void)app;
    std::setlocale(LC_NUMERIC, "C");
}

[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

inline void check(bool ok, const char *what, const QString &detail = QString())
{
    if (!ok)
        fail(what, detail);
}

// Code points shown as U+XXXX, so a failing text reads unambiguously.
inline QString dump(const QString &s)
{
    QString out;
    for (const QChar ch : s)
        out += QStringLiteral("U+%1 ").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

}  // namespace fuzz

// A scratch folder in memory when there is one: QSaveFile syncs every file it commits.
#include <QDir>
#include <QTemporaryDir>

namespace fuzz {
inline QTemporaryDir *scratchDir()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
    return new QTemporaryDir(base + QStringLiteral("/velmora-fuzz-XXXXXX"));
}
}  // namespace fuzz
