// A file whose sound ends long before the length it states (an mp3 cut short): once its sound is
// decoded, the window uses and shows the length that plays, and the panel calls the file damaged.
#include "app/Form1.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "player/PlayableLength.h"
#include "player/PlayerPanel.h"
#include "support/AudioFixtures.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(PlayableLength, TheDecodedLengthStandsWhereItIsFarShorter)
{
    const struct {
        const char *what;
        std::optional<double> stated, decoded;
        std::optional<double> shown;   // nullopt: the read fails
        bool cutShort;
    } cases[] = {
        {"an mp3 cut short", 44.487, 1.8, 1.8, true},
        {"a header claiming hours", 5 * 3600.0, 1.0, 1.0, true},
        {"a whole file, frames rounded", 60.0, 59.99, 60.0, false},
        {"an estimated length a little off", 300.0, 280.0, 300.0, false},
        {"short by a second but not a tenth", 30.0, 28.5, 30.0, false},
        {"short by a tenth but not a second", 5.0, 4.2, 5.0, false},
        {"no sound decoded", 30.0, 0.0, 30.0, false},
        {"not decoded yet", 44.487, std::nullopt, 44.487, false},
        {"the engine's length unknown", std::nullopt, 1.8, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakePlayer engine;
        PlayableLength mp(engine);
        mp.setURL(QStringLiteral("file:///m/a.mp3"));
        engine.dur = c.stated;
        mp.setDecodedLength(c.decoded);
        EXPECT_EQ(mp.duration(), c.shown);
        EXPECT_EQ(mp.cutShort().has_value(), c.cutShort);
        // The next source is the engine's again until its own sound is decoded.
        mp.setURL(QStringLiteral("file:///m/b.mp3"));
        EXPECT_EQ(mp.duration(), c.stated);
        EXPECT_FALSE(mp.cutShort());
    }
}

// The real thing: an mp3 made by ffmpeg (its header states the frames of the whole), cut to a
// tenth. The engine reports the stated length; the window ends up using the one that plays.
TEST(PlayableLength, ATruncatedMp3ShowsTheLengthThatPlaysAndIsCalledDamaged)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("lesson.wav")), whole = dir.filePath(QStringLiteral("whole.mp3")),
                  cut = dir.filePath(QStringLiteral("cut.mp3"));
    ASSERT_TRUE(writeSineWav(wav, 20.0));
    QString why;
    ASSERT_TRUE(ffmpegConvert(wav, whole, {QStringLiteral("-b:a"), QStringLiteral("64k")}, &why)) << why.toStdString();
    ASSERT_TRUE(QFile::copy(whole, cut));
    ASSERT_TRUE(QFile::resize(cut, QFile(whole).size() / 10));

    MpvPlayer engine(QStringLiteral("null"));
    FakeDialogs dlg;
    Form1 w(engine, dlg, dir.path());
    auto *notice = w.MpPanel->findChild<QLabel *>(QStringLiteral("notice"));
    auto *slider = w.MpPanel->findChild<QSlider *>(QStringLiteral("position"));
    ASSERT_TRUE(notice && slider);
    w.show();

    const struct {
        QString file;
        bool damaged;
    } files[] = {{cut, true}, {whole, false}, {cut, true}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.file.toStdString());
        media::LoadAudio(w.ctx(), f.file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.analysis().running() && !w.analysis().frames().empty(); }, 30000));
        const double decoded = w.analysis().lengthSeconds();
        // What the engine states, for the cut file still the whole 20 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.duration().has_value(); }, 10000));
        EXPECT_NEAR(*engine.duration(), 20.0, 0.2);
        if (!f.damaged) {
            EXPECT_NEAR(decoded, 20.0, 0.2);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.st.MediaLen > 19.0f; }, 10000));
            EXPECT_TRUE(notice->isHidden());
            continue;
        }
        EXPECT_LT(decoded, 3.0);
        const float len = repeat::f32(decoded);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.st.MediaLen == len && !notice->isHidden(); }, 10000))
            << w.st.MediaLen;
        EXPECT_EQ(notice->text(), QStringLiteral("损坏的文件: 只能播放 ") + repeat::Ms2t(len));
        // The region, the status line, the slider and the bar stand for the length that plays.
        // The end point is set once the player's own length has been read, which may come after.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.st.EndPos == repeat::f32(double(len) - 0.03); }, 10000))
            << w.st.EndPos;
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.lblSE->text().endsWith(QLatin1Char('/') + repeat::Ms2t(len)); }, 10000))
            << w.lblSE->text().toStdString();
        EXPECT_NEAR(slider->maximum(), decoded * 1000, 1);
        EXPECT_EQ(w.p1->length(), double(len));
        // F11 takes the whole of what plays.
        w.findChild<QAction *>(QStringLiteral("mnuClearR"))->trigger();
        EXPECT_EQ(w.st.EndPos, repeat::f32(decoded - 0.05));
    }
}
