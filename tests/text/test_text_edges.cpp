// Edges of the text reader: what a file holds counts, not what the file system reports, and no
// byte at the end of a file vanishes without a trace.
#include "support/Harness.h"
#include "text/TextFiles.h"
#include "TextTestUtil.h"

#include <QFileInfo>
#include <QStringEncoder>
#include <gtest/gtest.h>

// Kernel files report a size of 0 and still hold text: the whole of it is read.
TEST(TextEdges, FileReportingSizeZeroLoadsWhole)
{
    const QString name = QStringLiteral("/proc/version");
    if (!QFileInfo(name).isFile())
        GTEST_SKIP() << "no /proc";
    ASSERT_EQ(QFileInfo(name).size(), 0);
    Harness h;
    text::setPaneText(h.Rtb, QStringLiteral("keep"));
    ASSERT_TRUE(text::loadf(h.Rtb, name));
    const QString got = text::paneText(h.Rtb);
    EXPECT_TRUE(got.startsWith(QLatin1String("Linux version "))) << visible(got);
    EXPECT_TRUE(got.endsWith(QLatin1String("\r\n"))) << visible(got);
}
