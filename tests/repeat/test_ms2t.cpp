#include "repeat/Repeat.h"
#include "repeat/QStringPrinter.h"

#include <QRegularExpression>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using repeat::f32;
using repeat::Ms2t;

TEST(Ms2t, FormatsMinutesAndSeconds)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float t;
        const char *want;
    } cases[] = {
        {0.0f, "00:00.000"},
        {0.5f, "00:00.500"},
        {59.7f, "00:59.700"},
        {75.25f, "01:15.250"},
        {119.5f, "01:59.500"},
        {6000.0f, "100:00.000"},
        {36000.5f, "600:00.500"},
        {3599.999f, "59:59.999"},
        // The third decimal rounds to nearest, and 60 seconds carry into the minute.
        {59.9994f, "00:59.999"},
        {59.9996f, "01:00.000"},
        {119.9996f, "02:00.000"},
        {0.0625f, "00:00.063"},   // exactly halfway: away from zero
        // Only an end point can be below zero.
        {-0.03f, "-00:00.030"},
        {-0.05f, "-00:00.050"},
        {-75.25f, "-01:15.250"},
        {-0.0001f, "00:00.000"},  // rounds to nothing: no sign
        {-0.0f, "00:00.000"},
        {std::nanf(""), "--:--.---"},
        {inf, "--:--.---"},
        {-inf, "--:--.---"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(Ms2t(c.t), QString::fromUtf8(c.want));
    }
}

TEST(Ms2t, HugeTimesStillGiveMinutesAndSeconds)
{
    const QRegularExpression shape(QStringLiteral("^\\d{2,}:\\d\\d\\.\\d\\d\\d$"));
    for (float t : {FLT_MAX, 1e20f, 16777216.0f * 60}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(shape.match(Ms2t(t)).hasMatch()) << Ms2t(t).toStdString();
    }
    EXPECT_EQ(Ms2t(1073741824.0f * 60), QStringLiteral("1073741824:00.000"));
    // Beyond 2^53 ms the minute must not be lost to a double's rounding (951506115231744 s).
    EXPECT_EQ(Ms2t(9.51506115e14f), QStringLiteral("15858435253862:24.000"));
}

TEST(F32, RoundsAndSaturates)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(f32(0.1), 0.1f);
    EXPECT_EQ(f32(FLT_MAX), FLT_MAX);
    EXPECT_EQ(f32(-FLT_MAX), -FLT_MAX);
    EXPECT_EQ(f32(1e300), inf);
    EXPECT_EQ(f32(-1e300), -inf);
    EXPECT_EQ(f32(std::numeric_limits<double>::infinity()), inf);
    EXPECT_TRUE(std::isnan(f32(std::nan(""))));
}
