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
#include "support/Wav.h"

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
    // Listening freely from the start, before the first sentence is heard: F9 goes to the first.
    mp.setCurrentPosition(0);
    press(w, Qt::Key_F9);
    EXPECT_EQ(w.st.StartPos, w.sentences()[0].start);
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

    // F8 back to the first; at the first there is none before it.
    press(w, Qt::Key_F8);
    EXPECT_EQ(w.st.StartPos, w.sentences()[0].start);
    EXPECT_EQ(w.st.EndPos, w.sentences()[0].end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lblSE->text().startsWith(regionText(w.sentences()[0])); }, 10000));
    press(w, Qt::Key_F8);
    EXPECT_EQ(w.st.StartPos, w.sentences()[0].start);

    // Listening freely (F11) in the middle of the third sentence: F12 loops that one, where F8
    // would go to the second, F9 to the fourth, and a key that did nothing would leave the whole
    // media.
    ASSERT_GE(w.sentences().size(), 4u);
    const repeat::Bounds third = w.sentences()[2];
    auto hearThird = [&] {
        press(w, Qt::Key_F11);
        ASSERT_EQ(w.st.StartPos, 0.0f);
        mp.setCurrentPosition((double(third.start) + third.end) / 2);
    };
    hearThird();
    press(w, Qt::Key_F12);
    EXPECT_EQ(w.st.StartPos, third.start);
    EXPECT_EQ(w.st.EndPos, third.end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lblSE->text().startsWith(regionText(third)); }, 10000))
        << w.lblSE->text().toStdString();
    // And from there F9 and F8 go on from the one heard, as from its region.
    hearThird();
    press(w, Qt::Key_F9);
    EXPECT_EQ(w.st.StartPos, w.sentences()[3].start);
    hearThird();
    press(w, Qt::Key_F8);
    EXPECT_EQ(w.st.StartPos, w.sentences()[1].start);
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

// The sound analysed is the file the player was given, a .ram playlist read once, by the player:
// a player that resolves it otherwise than the window would must win.
TEST(SentencesWindow, TheSoundAnalysedIsTheFileThePlayerWasGiven)
{
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("named.wav")), given = dir.filePath(QStringLiteral("given.wav")),
                  ram = dir.filePath(QStringLiteral("lesson.ram"));
    ASSERT_TRUE(writeSineWav(named, 1.0));
    ASSERT_TRUE(writeSineWav(given, 3.0));
    ASSERT_TRUE(writeBytes(ram, QByteArray("named.wav\n")));
    struct OwnResolver : FakePlayer {
        QString file;
        bool setURL(const QString &u) override
        {
            FakePlayer::setURL(u);
            source = file;
            return true;
        }
    } mp;
    mp.file = given;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    media::LoadAudio(w.ctx(), ram);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.analysis().running() && !w.analysis().frames().empty(); }, 30000));
    EXPECT_NEAR(w.analysis().lengthSeconds(), 3.0, 0.05);

    // A player that was given no local file (a stream): nothing is analysed.
    mp.file.clear();
    media::LoadAudio(w.ctx(), ram);
    EXPECT_FALSE(w.analysis().running());
    EXPECT_TRUE(w.analysis().frames().empty());
}
