/*
 * lineAt gives the index of the line whose span holds a time, counting the start but not the end,
 * and nothing in a pause or an empty transcript.
 */
#include "lesson/Transcript.h"

#include <gtest/gtest.h>

namespace {

TEST(TranscriptLineAt, HeardLineOrNoneInPauses)
{
    const lesson::Transcript t{{1.0, 2.0, "a", {}}, {3.0, 4.5, "b", {}}, {4.5, 6.0, "c", {}}};
    struct Row { double at; std::optional<int> want; };
    for (const Row r : {Row{0.5, std::nullopt}, Row{1.0, 0}, Row{1.99, 0}, Row{2.0, std::nullopt},
                        Row{2.5, std::nullopt}, Row{3.0, 1}, Row{4.5, 2}, Row{5.99, 2}, Row{6.0, std::nullopt}})
        EXPECT_EQ(lesson::lineAt(t, r.at), r.want) << "at " << r.at;
    EXPECT_EQ(lesson::lineAt({}, 1.0), std::nullopt);
}

} // namespace
