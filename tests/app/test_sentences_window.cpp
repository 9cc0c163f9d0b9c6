// The whole window on the real player: a spoken lesson opened, its waveform and sentences in the
// bar once analysed, and the sentence keys looping the sentences.
#include "app/Form1.h"
#include "app/PictureBox.h"
#include "app/WaveformBar.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"
#include "support/LessonWindow.h"
#include "support/SpokenLesson.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString regionText(const repeat::Bounds &b)
{
    return QStringLiteral("复读区间: ") + repeat::Ms2t(b.start) + QLatin1Char('-') + repeat::Ms2t(b.end);
}

void press(Form1 &w, Qt::Key key) { QTest::keyClick(w.Rtb, key); }

}  // namespace

TEST(SentencesWindow, F9TwiceLoopsTheSecondSentenceAndTheStatusLineNamesIt)
{
    const spoken::LessonFile f(5, 3, 30.0);
    ASSERT_TRUE(f.lesson) << f.why.toStdString();
    const spoken::Lesson &lesson = *f.lesson;

    LessonWindow lw(f.dir.path());
    Form1 &w = lw.w;
    MpvPlayer &mp = lw.mp;
    ASSERT_TRUE(lw.active());
    ASSERT_TRUE(lw.openAnalysed(f.path));
    w.Rtb->setPlainText(QStringLiteral("dictation"));
    ASSERT_EQ(w.sentences().size(), lesson.truth.size());
    // The bar: a tick at each sentence's start, and a waveform drawn over its groove.
    EXPECT_EQ(w.p1->ticks().size(), lesson.truth.size());
    w.p1->renderNow();
    const QImage bar = w.p1->cached();
    ASSERT_FALSE(bar.isNull());
    EXPECT_NE(bar.pixel(bar.width() / 4, bar.height() / 2), bar.pixel(1, bar.height() / 2));

    w.Rtb->setFocus();
    press(w, Qt::Key_F9);
    press(w, Qt::Key_F9);
    const repeat::Bounds second = w.sentences()[1];
    EXPECT_EQ(w.st.StartPos, second.start);
    EXPECT_EQ(w.st.EndPos, second.end);
    // The second sentence as spoken, with at most 100 ms more at either end (and the frames' 10 ms).
    EXPECT_LE(second.start, lesson.truth[1].onset + 0.03);
    EXPECT_GE(second.start, lesson.truth[1].onset - 0.11);
    EXPECT_GE(second.end, lesson.truth[1].offset - 0.03);
    EXPECT_LE(second.end, lesson.truth[1].offset + 0.11);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.lblSE->text().startsWith(regionText(second)); }, 10000))
        << w.lblSE->text().toStdString();
    // It plays inside that sentence, and the keys typed nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const double p = mp.currentPosition().value_or(-1);
        return mp.playState() == PlayStateValue::Playing && p >= second.start && p < second.end;
    }, 20000));
    EXPECT_EQ(w.Rtb->toPlainText(), QStringLiteral("dictation"));

    // F8 back to the first; F12 to the one being heard, which is that one.
    press(w, Qt::Key_F8);
    EXPECT_EQ(w.st.StartPos, w.sentences()[0].start);
    EXPECT_EQ(w.st.EndPos, w.sentences()[0].end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lblSE->text().startsWith(regionText(w.sentences()[0])); }, 10000));
    press(w, Qt::Key_F12);
    EXPECT_EQ(w.st.StartPos, w.sentences()[0].start);
    // At the first sentence there is none before it.
    press(w, Qt::Key_F8);
    EXPECT_EQ(w.st.StartPos, w.sentences()[0].start);
}

TEST(SentencesWindow, WithoutSentencesTheKeysDoNothing)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    mp.state = PlayStateValue::Paused;
    mp.dur = 20.0;
    mp.position = 5.0;
    w.st.StartPos = 2;
    w.st.EndPos = 4;
    mp.calls.clear();
    // The bar and its marker name the keys too.
    for (const QWidget *bar : {static_cast<QWidget *>(w.p1), static_cast<QWidget *>(w.pP)})
        for (const char *key : {"F8", "F9", "F12"})
            EXPECT_TRUE(bar->toolTip().contains(QLatin1String(key))) << key;
    for (const char *name : {"actPreviousSentence", "actNextSentence", "actHeardSentence"}) {
        SCOPED_TRACE(name);
        QAction *a = w.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(w.st.StartPos, 2.0f);
        EXPECT_EQ(w.st.EndPos, 4.0f);
        EXPECT_TRUE(mp.seeks.empty());
        EXPECT_TRUE(mp.calls.isEmpty());
    }
}
