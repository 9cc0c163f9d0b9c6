// From a source as put to what the engine is given: the name alone and the file system.
#include "player/SourceResolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// RealAudio metafiles: the first address in them, the way the engine is given it.
TEST(SourceResolverRam, ReadsTheFirstEntry)
{
    QTemporaryDir d;
    const QString base = d.path();
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(base + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return base + QLatin1Char('/') + name;
    };
    QDir(base).mkpath(QStringLiteral("sub.mp3"));
    struct Case { const char *content; QString expected; };
    const Case cases[] = {
        {"file:///music/unit1.mp3\r\n", QStringLiteral("/music/unit1.mp3")},
        {"# comment\n\n  file:///music/a%20b.mp3  \nfile:///other.mp3\n", QStringLiteral("/music/a b.mp3")},
        {"rtsp://example.org/x.rm\n", QStringLiteral("rtsp://example.org/x.rm")},
        {"unit2.mp3\n", base + QStringLiteral("/unit2.mp3")},
        {"--stop--\nfile:///music/unit1.mp3\n", QString()},
        {"", QString()},
        {"sub.mp3\n", QString()},   // a folder is nothing to play
        {"inner.ram\n", QStringLiteral("/music/unit1.mp3")},
        {"self.ram\n", QString()},   // refers to itself: stops after a few rounds
    };
    write(QStringLiteral("inner.ram"), "file:///music/unit1.mp3\n");
    write(QStringLiteral("self.ram"), "self.ram\n");
    int i = 0;
    for (const Case &c : cases) {
        const QString ram = write(QStringLiteral("case%1.ram").arg(i++), c.content);
        EXPECT_EQ(source::readRam(ram), c.expected) << c.content;
    }
    EXPECT_EQ(source::readRam(base + QStringLiteral("/none.ram")), QString());
}

TEST(SourceResolver, ResolvesWhatIsPut)
{
    QTemporaryDir d;
    const QString base = d.path();
    QDir(base).mkpath(QStringLiteral("folder.mp3"));
    for (const char *ram : {"list.ram", "UPPER.RAM"}) {
        QFile f(base + QLatin1Char('/') + QLatin1String(ram));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("unit2.mp3\n");
    }
    const QString here = QDir::currentPath();
    struct Case { QString put, expected; };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("file://"), QString()},
        // Taken literally: the engine would percent-decode and cut at '#' and '?'.
        {QStringLiteral("file:///a/100%20 b#c?.mp3"), QStringLiteral("/a/100%20 b#c?.mp3")},
        {QStringLiteral("FILE:///a/x.mp3"), QStringLiteral("/a/x.mp3")},
        {QStringLiteral("/a/x.mp3"), QStringLiteral("/a/x.mp3")},
        // Relative names become absolute, so none reads as an option, a protocol or stdin.
        {QStringLiteral("file://rel.mp3"), here + QStringLiteral("/rel.mp3")},
        {QStringLiteral("-"), here + QStringLiteral("/-")},
        {QStringLiteral("a b://x.mp3"), here + QStringLiteral("/a b:/x.mp3")},
        {QStringLiteral("http://example.org/x.mp3"), QStringLiteral("http://example.org/x.mp3")},
        {QStringLiteral("rtsp+x://example.org/x.rm"), QStringLiteral("rtsp+x://example.org/x.rm")},
        {QStringLiteral("file://") + base, QString()},
        {QStringLiteral("file://") + base + QStringLiteral("/folder.mp3"), QString()},
        {QStringLiteral("file://") + base + QStringLiteral("/list.ram"), base + QStringLiteral("/unit2.mp3")},
        {QStringLiteral("file://") + base + QStringLiteral("/UPPER.RAM"), base + QStringLiteral("/unit2.mp3")},
        {QStringLiteral("file://") + base + QStringLiteral("/missing.ram"), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(source::resolve(c.put), c.expected) << c.put.toStdString();
}

}  // namespace
