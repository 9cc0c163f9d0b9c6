// The sentence drill in the window: Ctrl+R and its entry, the panel's row, the keys that move,
// hold or end it, and its choices kept in our own file.
#include "app/Form1.h"
#include "app/SentenceList.h"
#include "media/Media.h"
#include "player/PlayerPanel.h"
#include "repeat/Drill.h"
#include "support/SpokenLesson.h"
#include "support/WindowHarness.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct DrillWindow : FakeWindow {
    QAction *act(const char *name) { return w.findChild<QAction *>(QString::fromLatin1(name)); }
    QString count() const { return QString::number(w.sentences().size()); }
    QString where() { return w.findChild<QLabel *>(QStringLiteral("drillWhere"))->text(); }
    void trigger(const char *name) { act(name)->trigger(); }
    // Opens the lesson and waits for its sentences, three at least.
    bool open(const spoken::LessonFile &f)
    {
        if (!f.lesson)
            return false;
        media::LoadAudio(w.ctx(), f.path);
        return QTest::qWaitFor([&] { return !w.analysis().running() && w.sentences().size() >= 3; }, 60000);
    }
};

}  // namespace

TEST(DrillWindow, StartsOnlyWithSentencesAndTheKeysMoveHoldAndEndIt)
{
    DrillWindow t;
    t.w.show();
    // No media, no sentences: the entry stays unchecked and the panel says why.
    t.trigger("actDrill");
    EXPECT_FALSE(t.act("actDrill")->isChecked());
    EXPECT_FALSE(t.w.drill().active());
    EXPECT_EQ(t.where(), QStringLiteral("没有找到句子，逐句跟练未开始"));
    EXPECT_TRUE(t.mp.seeks.empty());

    const spoken::LessonFile f(4, 7, 30.0);
    ASSERT_TRUE(t.open(f)) << f.why.toStdString();
    const auto &s = t.w.sentences();

    // Ctrl+R: on the first sentence, paused on its start for the lead-in, then playing.
    t.mp.position = 0.0;
    t.trigger("actDrill");
    EXPECT_TRUE(t.act("actDrill")->isChecked());
    EXPECT_EQ(t.where(), QStringLiteral("第 1/3 遍 · 第 1/%1 句").arg(t.count()));
    EXPECT_EQ(t.w.st.StartPos, s[0].start);
    EXPECT_EQ(t.mp.seeks.back(), double(s[0].start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.mp.state == PlayStateValue::Playing; }, 5000));

    // F9 moves it on, the count afresh; F4 holds it and the panel's play button goes on.
    t.trigger("actNextSentence");
    EXPECT_EQ(t.w.st.StartPos, s[1].start);
    EXPECT_EQ(t.where(), QStringLiteral("第 1/3 遍 · 第 2/%1 句").arg(t.count()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.mp.state == PlayStateValue::Playing; }, 5000));
    t.trigger("mnuPause");
    EXPECT_EQ(t.mp.state, PlayStateValue::Paused);
    EXPECT_TRUE(t.where().endsWith(QStringLiteral("已暂停")));
    t.w.MpPanel->findChild<QToolButton *>(QStringLiteral("playPause"))->click();
    EXPECT_EQ(t.mp.state, PlayStateValue::Playing);
    EXPECT_TRUE(t.w.drill().active());

    // F2 takes the region in hand: the drill ends, the entry unchecked, the row empty; playback
    // goes on under the monitor.
    const auto seeks = t.mp.seeks.size();
    t.trigger("mnuStset");
    EXPECT_FALSE(t.w.drill().active());
    EXPECT_FALSE(t.act("actDrill")->isChecked());
    EXPECT_TRUE(t.where().isEmpty());
    EXPECT_EQ(t.mp.seeks.size(), seeks);

    // Ctrl+R twice: on, then off where it is.
    t.trigger("actDrill");
    EXPECT_TRUE(t.w.drill().active());
    t.trigger("actDrill");
    EXPECT_FALSE(t.w.drill().active());
    EXPECT_FALSE(t.act("actDrill")->isChecked());

    // Another file ends it too; so does closing the window.
    t.trigger("actDrill");
    ASSERT_TRUE(t.w.drill().active());
    const bool opened = t.open(f);
    EXPECT_FALSE(t.w.drill().active());
    ASSERT_TRUE(opened);
    t.trigger("actDrill");
    ASSERT_TRUE(t.w.drill().active());
    t.w.close();
    EXPECT_FALSE(t.w.drill().active());
    const auto calls = t.mp.calls.size();
    QTest::qWait(400);
    EXPECT_EQ(t.mp.calls.size(), calls);
}

// A line clicked in the sentence list while the drill runs moves the drill there, its count afresh,
// and the player stops the passes at that sentence's end.
TEST(DrillWindow, AClickInTheSentenceListMovesTheDrillThereWithItsCountAfresh)
{
    DrillWindow t;
    t.w.show();
    const spoken::LessonFile f(4, 7, 30.0);
    ASSERT_TRUE(t.open(f)) << f.why.toStdString();
    const auto &s = t.w.sentences();

    t.mp.position = 0.0;
    t.trigger("actDrill");
    ASSERT_TRUE(t.w.drill().active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.mp.state == PlayStateValue::Playing; }, 5000));
    // Into the second pass: Ctrl+F7 ends the first; F4 holds its gap, and again goes on at once.
    t.trigger("mnuForwardseek");
    t.trigger("mnuPause");
    t.trigger("mnuPause");
    ASSERT_EQ(t.where(), QStringLiteral("第 2/3 遍 · 第 1/%1 句").arg(t.count()));

    t.w.showSentenceList();
    SentenceList *list = t.w.sentenceList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QRect third = list->view()->visualRect(list->model().index(2));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, third.center());

    EXPECT_TRUE(t.w.drill().active());
    EXPECT_EQ(t.w.drill().sentenceIndex(), 2);
    EXPECT_EQ(t.where(), QStringLiteral("第 1/3 遍 · 第 3/%1 句").arg(t.count()));
    EXPECT_EQ(t.w.st.StartPos, s[2].start);
    EXPECT_EQ(t.w.st.EndPos, s[2].end);
    EXPECT_EQ(t.mp.seeks.back(), double(s[2].start));
    EXPECT_EQ(t.mp.stopAt, std::optional<double>(s[2].end));
    EXPECT_EQ(list->heard(), 2);
    // After the lead-in it plays from there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.mp.state == PlayStateValue::Playing; }, 5000));
    EXPECT_EQ(t.mp.seeks.back(), double(s[2].start));
}

TEST(DrillWindow, ChoicesAreKeptInOurOwnFile)
{
    DrillWindow t;
    const QString file = t.dir.filePath(QStringLiteral("sentence-drill"));
    auto *passes = t.w.findChild<QComboBox *>(QStringLiteral("drillPasses"));
    auto *gap = t.w.findChild<QComboBox *>(QStringLiteral("drillGap"));
    ASSERT_TRUE(passes && gap);

    // Nothing kept yet: 3 passes, a gap as long as the pass.
    t.w.rememberDrillIn(file);
    EXPECT_EQ(passes->currentText(), QStringLiteral("3 遍"));
    EXPECT_EQ(gap->currentText(), QStringLiteral("停顿 1×"));

    passes->setCurrentIndex(passes->findData(0));
    emit passes->activated(passes->currentIndex());
    gap->setCurrentIndex(gap->findData(int(repeat::DrillGap::Sec5)));
    emit gap->activated(gap->currentIndex());
    EXPECT_EQ(t.w.drill().choices, (repeat::DrillChoices{0, repeat::DrillGap::Sec5}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("inf 5s\n"));

    // The next run takes them.
    DrillWindow again;
    again.w.rememberDrillIn(file);
    EXPECT_EQ(again.w.drill().choices, (repeat::DrillChoices{0, repeat::DrillGap::Sec5}));
    EXPECT_EQ(again.w.findChild<QComboBox *>(QStringLiteral("drillPasses"))->currentText(), QStringLiteral("无限"));
}
