// The speed steps: stepping, the ends of the range, the label, and the remembered text.
#include "player/Speed.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

TEST(Speed, StepsByFiveHundredthsAndHoldsAtBothEnds)
{
    const struct { int from, steps, to; } cases[] = {
        {100, -1, 95},  {100, 1, 105},  {100, 0, 100},
        {55, -1, 50},   {50, -1, 50},   {50, -40, 50},    // held at the slow end
        {145, 1, 150},  {150, 1, 150},  {150, 40, 150},   // held at the fast end
        {50, 20, 150},  {150, -20, 50}, {100, -6, 70},
        {73, 1, 80},    {72, -1, 65},   // off the steps: onto the nearest first
        {10, 1, 55},    {900, -1, 145}, // outside the range: from its end
        {100, 2147483647, 150}, {100, -2147483647 - 1, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.steps);
        EXPECT_EQ(speed::step(c.from, c.steps), c.to);
    }
    // Twenty steps down and up again land where they started: no drift.
    int h = speed::kNormal;
    for (int i = 0; i < 20; ++i)
        h = speed::step(h, -1);
    EXPECT_EQ(h, 50);
    for (int i = 0; i < 10; ++i)
        h = speed::step(h, 1);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(speed::kCount, 21);
}

TEST(Speed, LabelShowsTwoDecimalsAndTheTimesSign)
{
    EXPECT_EQ(speed::label(100), QStringLiteral("1.00×"));
    EXPECT_EQ(speed::label(70), QStringLiteral("0.70×"));
    EXPECT_EQ(speed::label(50), QStringLiteral("0.50×"));
    EXPECT_EQ(speed::label(150), QStringLiteral("1.50×"));
}

TEST(Speed, TheRememberedTextReadsBackAndAnythingElseIsNoSpeed)
{
    for (int h = speed::kMin; h <= speed::kMax; h += speed::kStep)
        EXPECT_EQ(speed::parse(speed::compose(h)), h) << speed::compose(h).constData();
    EXPECT_EQ(speed::compose(70), QByteArray("0.70\n"));

    const struct { const char *text; std::optional<int> h; } cases[] = {
        {"0.7", 70},        {" 1.5\r\n", 150},  {"0.50", 50},      {"1", 100},
        {"0.73", 75},       {"0.72", 70},       {".75", 75},       {"1.", 100},
        {"", std::nullopt}, {"\n", std::nullopt}, {"fast", std::nullopt}, {"0.7x", std::nullopt},
        {"0,7", std::nullopt}, {"0.7 0.8", std::nullopt}, {"-0.7", std::nullopt}, {"+0.7", std::nullopt},
        {"0.45", std::nullopt}, {"1.55", std::nullopt}, {"0", std::nullopt}, {"2", std::nullopt},
        {"nan", std::nullopt}, {"NaN", std::nullopt}, {"inf", std::nullopt}, {"1e308", std::nullopt},
        {"7e-1", std::nullopt}, {"1.0.0", std::nullopt}, {".", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"0.70000000000000000000000001", std::nullopt},   // longer than any speed we write
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(speed::parse(QByteArray(c.text)), c.h);
    }
    EXPECT_EQ(speed::parse(QByteArray("0.7\0", 4)), std::nullopt);
}
