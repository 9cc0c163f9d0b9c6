#include "session/Lesson.h"
#include "session/SentenceIds.h"
#include "support/FakePlayer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::vector<analysis::Sentence> found(std::initializer_list<std::pair<double, double>> spans)
{
    std::vector<analysis::Sentence> out;
    for (const auto &[from, to] : spans)
        out.push_back({int(from * 100), int(to * 100), from, to});
    return out;
}

std::vector<int> idsOf(const session::Lesson &l)
{
    std::vector<int> ids;
    for (const session::Sentence &s : l.sentences())
        ids.push_back(s.id);
    return ids;
}

TEST(SentenceIds, ARefitKeepsEachSentenceItsIdentity)
{
    using B = repeat::Bounds;
    const std::vector<B> old{{1, 3}, {4, 6}, {7, 9}, {10, 12}};
    const std::vector<int> oldIds{10, 11, 12, 13};
    const struct {
        const char *what;
        std::vector<B> fresh;
        std::vector<int> ids;
    } cases[] = {
        {"ends moved a little", {{0.9f, 3.2f}, {4.1f, 5.8f}, {7, 9.3f}, {10, 12}}, {10, 11, 12, 13}},
        {"the first parted: the larger part keeps it", {{1, 1.6f}, {1.9f, 3}, {4, 6}, {7, 9}, {10, 12}}, {20, 10, 11, 12, 13}},
        {"two joined: the one it overlaps more", {{4.5f, 9}, {10, 12}}, {12, 13}},
        {"one gone, one new", {{1, 3}, {7, 9}, {10, 12}, {14, 15}}, {10, 12, 13, 20}},
        {"none before", {{1, 2}}, {20}},
    };
    for (const auto &c : cases) {
        int next = 20;
        const bool noneBefore = std::string(c.what) == "none before";
        const auto ids = session::carryIds(noneBefore ? std::span<const B>() : std::span<const B>(old),
                                           noneBefore ? std::span<const int>() : std::span<const int>(oldIds), c.fresh, next);
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

// A lesson on a stand-in player, its sentences told by hand as the analysis would.
struct Rig {
    FakePlayer fp;
    session::Lesson lesson{fp};
    Rig()
    {
        fp.url = QStringLiteral("file:///lesson.mp3");
        fp.dur = 20.0;
        fp.state = PlayStateValue::Playing;
        lesson.st.MediaLen = 20;
    }
};

TEST(LessonDrill, FollowsItsSentenceThroughARefit)
{
    Rig r;
    r.lesson.foundSentences(found({{1, 3}, {4, 6}, {7, 9}, {10, 12}}), true);
    r.fp.position = 4.5;
    ASSERT_TRUE(r.lesson.toggleDrill());
    repeat::Drill &d = r.lesson.drill();
    ASSERT_EQ(d.sentenceIndex(), 1);

    // The finder parts the first sentence and refits the drill's own: it is now the third.
    r.lesson.foundSentences(found({{1, 1.8}, {2.2, 3}, {3.9, 6.2}, {7, 9}, {10, 12}}), true);
    ASSERT_TRUE(d.active());
    EXPECT_EQ(d.sentenceIndex(), 2);
    EXPECT_EQ(r.lesson.st.StartPos, 3.9f);
    EXPECT_EQ(r.lesson.st.EndPos, 6.2f);

    // F12 loops the refitted sentence from its new start.
    r.fp.seeks.clear();
    EXPECT_TRUE(d.heard());
    EXPECT_EQ(d.sentenceIndex(), 2);
    ASSERT_FALSE(r.fp.seeks.empty());
    EXPECT_DOUBLE_EQ(r.fp.seeks.back(), double(3.9f));
    EXPECT_EQ(r.lesson.st.EndPos, 6.2f);

    // "Next" goes to the sentence after it, not to the one that followed the old index.
    EXPECT_TRUE(d.next());
    EXPECT_EQ(d.sentenceIndex(), 3);
    EXPECT_EQ(r.lesson.st.StartPos, 7.0f);
}

TEST(LessonDrill, ASentenceThatDisappearsEndsTheDrillWithAWord)
{
    Rig r;
    r.lesson.foundSentences(found({{1, 3}, {4, 6}, {7, 9}}), true);
    r.fp.position = 4.5;
    ASSERT_TRUE(r.lesson.toggleDrill());
    QSignalSpy note(&r.lesson, &session::Lesson::drillNote);
    r.lesson.foundSentences(found({{1, 3}, {7, 9}}), false);
    EXPECT_FALSE(r.lesson.drill().active());
    ASSERT_EQ(note.count(), 1);
    EXPECT_FALSE(note.at(0).at(0).toString().isEmpty());
    // The player is no longer told to stop anywhere of the drill's.
    EXPECT_FALSE(r.fp.stopAt.has_value());
}

TEST(LessonDrill, ALaterSentenceFollowsWhenTheNextOneIsPending)
{
    Rig r;
    r.lesson.foundSentences(found({{1, 3}, {4, 6}, {7, 9}}), true);
    r.fp.position = 1.5;
    r.lesson.drill().choices = {1, repeat::DrillGap::Sec3};
    ASSERT_TRUE(r.lesson.toggleDrill());
    repeat::Drill &d = r.lesson.drill();
    // Past the lead-in, the pass plays; cut short, its gap leads to the sentence that starts at 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.inGap(); }, 2000));
    d.endPass();
    ASSERT_TRUE(d.inGap());
    r.lesson.foundSentences(found({{0.5, 3}, {3.5, 3.9}, {4.1, 6}, {7, 9}}), true);
    EXPECT_EQ(d.sentenceIndex(), 0);
    // The gap's seek goes to where the pending sentence now starts.
    ASSERT_FALSE(r.fp.seeks.empty());
    EXPECT_DOUBLE_EQ(r.fp.seeks.back(), double(4.1f));
}

TEST(LessonSentences, ATranscriptLineIsItselfWhateverItsFittedEnds)
{
    QTemporaryDir dir;
    const QString media = dir.filePath(QStringLiteral("unit.mp3"));
    QFile lrc(dir.filePath(QStringLiteral("unit.lrc")));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:01.00]First line here.\n[00:04.00]Second line here.\n[00:07.00]Third line.\n");
    lrc.close();
    Rig r;
    r.lesson.open(media);
    ASSERT_TRUE(r.lesson.hasTranscript());
    ASSERT_EQ(r.lesson.sentences().size(), 3u);
    const auto before = idsOf(r.lesson);
    r.lesson.foundSentences(found({{1.05, 2.5}, {4.1, 5.2}, {7.0, 8.0}}), false);
    EXPECT_EQ(idsOf(r.lesson), before);
    EXPECT_EQ(r.lesson.sentences()[1].text, QStringLiteral("Second line here."));
    EXPECT_LT(r.lesson.sentences()[0].bounds.end, 4.0f);   // fitted to the sound
}

// A lesson beside its plain transcript, its sentences found as given.
struct PlainLesson : Rig {
    QTemporaryDir dir;
    QString media = dir.filePath(QStringLiteral("talk.mp3"));
    explicit PlainLesson(const QByteArray &text)
    {
        QFile f(dir.filePath(QStringLiteral("talk.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        lesson.open(media);
    }
    bool checked(const QString &typed)
    {
        QSignalSpy done(&lesson, &session::Lesson::checkFinished);
        lesson.check(typed);
        return done.wait(20000) && done.count() == 1;
    }
};

// Sentences of 10, 4, 20, 6 and 8 syllables.
const QByteArray kPlain =
    "Every morning I walk to the station.\n"
    "It rains a lot.\n"
    "The train is usually crowded, so I stand by the door and read the news.\n"
    "Then I buy coffee.\n"
    "And I go up to work.\n";

TEST(LessonCheck, APlainReferenceIsMatchedToTheSoundByContentNotByCount)
{
    // Five found for five written: the third parted at a long pause, the last two run together.
    PlainLesson p(kPlain);
    p.lesson.foundSentences(found({{0.5, 2.5}, {3.0, 3.8}, {4.5, 6.6}, {7.2, 9.1}, {10.0, 12.9}}), false);
    ASSERT_TRUE(p.checked(QStringLiteral("Every morning I walk to the station.\nIt rains a lot.\n"
                                         "The train is usually crowded, so I stand by the door and read the news.\n"
                                         "Then I buy coffee.\nAnd I go up to work.")));
    EXPECT_TRUE(p.lesson.checkMatched());
    EXPECT_FALSE(p.lesson.checkMatchedSurely());
    // The fourth sentence is heard in the last sound, not the fourth.
    p.fp.seeks.clear();
    ASSERT_TRUE(p.lesson.loopChecked(3));
    EXPECT_EQ(p.lesson.st.StartPos, 10.0f);
    // The parted third loops both its parts.
    ASSERT_TRUE(p.lesson.loopChecked(2));
    EXPECT_EQ(p.lesson.st.StartPos, 4.5f);
    EXPECT_EQ(p.lesson.st.EndPos, 9.1f);
    // Its note is on its own sound, none on the sound of the part after the pause.
    const int third = p.lesson.sentences()[2].id, afterPause = p.lesson.sentences()[3].id;
    EXPECT_EQ(p.lesson.notes().count(third), 1u);
    EXPECT_EQ(p.lesson.notes().count(afterPause), 0u);
}

TEST(LessonCheck, APlainMatchIsSureWhereEachSentenceHasItsSound)
{
    PlainLesson p(kPlain);
    p.lesson.foundSentences(found({{0.5, 2.5}, {3.0, 3.8}, {4.5, 8.5}, {9.0, 10.2}, {11.0, 12.6}}), false);
    ASSERT_TRUE(p.checked(QStringLiteral("Every morning I walk to the station.")));
    EXPECT_TRUE(p.lesson.checkMatchedSurely());
    ASSERT_TRUE(p.lesson.loopChecked(4));
    EXPECT_EQ(p.lesson.st.StartPos, 11.0f);
    // A refit moves the ends, not the notes: the sentence keeps its note by identity.
    const int first = p.lesson.sentences()[0].id;
    p.lesson.foundSentences(found({{0.4, 2.6}, {3.0, 3.8}, {4.5, 8.5}, {9.0, 10.2}, {11.0, 12.6}}), false);
    EXPECT_EQ(p.lesson.sentences()[0].id, first);
    EXPECT_EQ(p.lesson.notes().at(first), 100);
}

TEST(LessonCheck, ARunsOffTheThreadAndOnlyTheNewestResultCounts)
{
    PlainLesson p(kPlain);
    QSignalSpy started(&p.lesson, &session::Lesson::checkStarted);
    QSignalSpy done(&p.lesson, &session::Lesson::checkFinished);
    // A long dictation unrelated to its reference, then at once a short one.
    QString junk;
    for (int i = 0; i < 20000; ++i)
        junk += QStringLiteral("word%1 ").arg(i % 997);
    p.lesson.check(junk);
    EXPECT_TRUE(p.lesson.checking());
    p.lesson.check(QStringLiteral("It rains a lot."));
    ASSERT_TRUE(done.wait(30000));
    QTest::qWait(100);
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(p.lesson.checking());
    EXPECT_LT(p.lesson.checkResult().words, 60);   // the short one's
}

TEST(LessonCheck, ClosingTheLessonDropsACheckOnItsWay)
{
    PlainLesson p(kPlain);
    QSignalSpy done(&p.lesson, &session::Lesson::checkFinished);
    p.lesson.check(QStringLiteral("It rains a lot."));
    p.lesson.close();
    QTest::qWait(300);
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(p.lesson.checking());
}

TEST(LessonCheck, AReferenceThatCannotBeReadIsSaidSo)
{
    QTemporaryDir dir;
    // A folder where the transcript should be: it is there, but no text can be read from it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("talk.txt")));
    Rig r;
    r.lesson.open(dir.filePath(QStringLiteral("talk.mp3")));
    QSignalSpy done(&r.lesson, &session::Lesson::checkFinished);
    r.lesson.check(QStringLiteral("anything"));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_NE(r.lesson.checkResult().problem, lesson::CheckProblem::None);
    EXPECT_NE(r.lesson.checkResult().problem, lesson::CheckProblem::NoReference);
}

TEST(LessonState, TheLessonAsOneValueAndBack)
{
    PlainLesson p(kPlain);
    p.lesson.foundSentences(found({{0.5, 2.5}, {3.0, 3.8}, {4.5, 8.5}}), false);
    ASSERT_TRUE(p.checked(QStringLiteral("Every morning I walk to the station.")));
    p.lesson.st.StartPos = 3.0f;
    p.lesson.st.EndPos = 3.8f;
    p.fp.position = 3.2;
    p.lesson.setSpeed(80);
    p.lesson.setDictation(true);
    p.lesson.drill().choices = {2, repeat::DrillGap::Sec5};
    ASSERT_TRUE(p.lesson.toggleDrill());
    const session::LessonState s = p.lesson.state();
    EXPECT_EQ(s.drillSentence, p.lesson.sentences()[1].id);
    EXPECT_EQ(s.sentences.size(), 3u);
    EXPECT_FALSE(s.notes.empty());

    const auto back = session::LessonState::fromJson(s.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
    EXPECT_FALSE(session::LessonState::fromJson(QJsonObject{{QStringLiteral("x"), 1}}).has_value());

    // Another run: the same lesson brought back as it was left.
    Rig again;
    again.lesson.open(p.media);
    QSignalSpy speed(&again.lesson, &session::Lesson::speedRestored);
    again.lesson.restore(*back);
    EXPECT_EQ(again.lesson.sentences().size(), 3u);
    EXPECT_EQ(again.lesson.notes(), s.notes);
    EXPECT_TRUE(again.lesson.dictation());
    EXPECT_EQ(again.lesson.drill().choices, (repeat::DrillChoices{2, repeat::DrillGap::Sec5}));
    EXPECT_TRUE(again.lesson.drill().active());
    EXPECT_EQ(again.lesson.drill().sentenceIndex(), 1);
    ASSERT_EQ(speed.count(), 1);
    EXPECT_EQ(speed.at(0).at(0).toInt(), 80);
}

}  // namespace
