// Lessons with a timed transcript beside the audio: the window's sentences are its lines, fitted
// to the sound, and the sentence list follows and loops them.
#include "app/Form1.h"
#include "app/SentenceList.h"
#include "app/WaveformBar.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"
#include "support/LessonWindow.h"
#include "support/SpokenLesson.h"

#include <QAction>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace {

QString stamp(double seconds)
{
    const int cs = int(std::lround(seconds * 100));
    return QStringLiteral("[%1:%2.%3]").arg(cs / 6000, 2, 10, QLatin1Char('0')).arg(cs / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(cs % 100, 2, 10, QLatin1Char('0'));
}

bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void trigger(Form1 &w, const char *name)
{
    QAction *a = w.findChild<QAction *>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
}

void expectLoops(MpvPlayer &mp, const repeat::Bounds &b)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const double p = mp.currentPosition().value_or(-1);
        return mp.playState() == PlayStateValue::Playing && p >= b.start && p < b.end;
    }, 20000)) << "region " << b.start << "-" << b.end;
}

}  // namespace

TEST(TranscriptWindow, LrcLinesFittedToTheSoundAreTheSentences)
{
    const spoken::LessonFile f(5, 3, 30.0);
    ASSERT_TRUE(f.lesson) << f.why.toStdString();
    const spoken::Lesson &lesson = *f.lesson;
    // Each stamp in the middle of the silence before its sentence, as hand-made files have them.
    QString lrc = QStringLiteral("[ti:Morning]\n");
    std::vector<double> stamps;
    for (std::size_t i = 0; i < lesson.truth.size(); ++i) {
        const double silence = i == 0 ? lesson.truth[0].onset : lesson.pauses[i - 1];
        stamps.push_back(std::round((lesson.truth[i].onset - silence / 2) * 100) / 100);
        lrc += stamp(stamps.back()) + QString::fromLatin1(spoken::lines()[i].text) + QStringLiteral("|第%1句\n").arg(i + 1);
    }
    ASSERT_TRUE(writeText(f.dir.filePath(QStringLiteral("lesson.lrc")), lrc.toUtf8()));

    LessonWindow lw(f.dir.path());
    Form1 &w = lw.w;
    MpvPlayer &mp = lw.mp;
    ASSERT_TRUE(lw.active());
    ASSERT_TRUE(lw.openAnalysed(f.path));
    ASSERT_EQ(w.sentences().size(), lesson.truth.size());
    EXPECT_EQ(w.p1->ticks().size(), lesson.truth.size());
    // Every line holds its whole sentence, within its own stamps.
    for (std::size_t i = 0; i < lesson.truth.size(); ++i) {
        SCOPED_TRACE(i);
        const repeat::Bounds b = w.sentences()[i];
        EXPECT_GE(b.start, repeat::f32(stamps[i]));
        EXPECT_LE(b.start, lesson.truth[i].onset + 0.03);
        EXPECT_GE(b.end, lesson.truth[i].offset - 0.03);
        if (i + 1 < stamps.size())
            EXPECT_LE(b.end, repeat::f32(stamps[i + 1]));
    }
    // The second (its stamp 125 ms before the sound): just before its onset to just after its
    // offset, at most 100 ms wider (and the frames' 10 ms).
    const repeat::Bounds second = w.sentences()[1];
    EXPECT_GE(second.start, lesson.truth[1].onset - 0.11);
    EXPECT_LE(second.end, lesson.truth[1].offset + 0.11);

    w.Rtb->setFocus();
    QTest::keyClick(w.Rtb, Qt::Key_F9);
    QTest::keyClick(w.Rtb, Qt::Key_F9);
    EXPECT_EQ(w.st.StartPos, w.sentences()[1].start);
    EXPECT_EQ(w.st.EndPos, w.sentences()[1].end);
    expectLoops(mp, w.sentences()[1]);

    // The list: every line with its translation; the heard one highlighted.
    QTest::keyClick(w.Rtb, Qt::Key_T, Qt::ControlModifier);
    SentenceList *list = w.sentenceList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    ASSERT_EQ(list->model().rowCount(), int(lesson.truth.size()));
    EXPECT_EQ(list->model().lines()[0].text, QString::fromLatin1(spoken::lines()[0].text));
    EXPECT_EQ(list->model().lines()[0].translation, QStringLiteral("第1句"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->heard() == 1; }, 10000)) << list->heard();

    // A click on line 3 loops line 3.
    const QRect third = list->view()->visualRect(list->model().index(2));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(w.st.StartPos, w.sentences()[2].start);
    EXPECT_EQ(w.st.EndPos, w.sentences()[2].end);
    expectLoops(mp, w.sentences()[2]);
    EXPECT_EQ(list->heard(), 2);
    EXPECT_EQ(w.Rtb->toPlainText(), QString());
}

TEST(TranscriptWindow, BadOrMissingTranscriptsLeaveThePauseFoundSentences)
{
    QTemporaryDir dir;
    // Three tone bursts of a second, with half a second of silence around each.
    std::vector<float> s;
    auto quiet = [&](double sec) { s.insert(s.end(), std::size_t(sec * spoken::kRate), 0.0f); };
    for (int b = 0; b < 3; ++b) {
        quiet(0.5);
        for (int k = 0; k < spoken::kRate; ++k)
            s.push_back(0.5f * float(std::sin(2 * M_PI * 440 * k / spoken::kRate)));
    }
    quiet(0.5);
    const QString wav = dir.filePath(QStringLiteral("tones.wav"));
    ASSERT_TRUE(spoken::writeWav(wav, s));
    const QString lrc = dir.filePath(QStringLiteral("tones.LRC"));

    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    auto open = [&] {
        media::LoadAudio(w.ctx(), wav);
        return QTest::qWaitFor([&] { return !w.analysis().running() && !w.analysis().frames().empty(); }, 30000);
    };

    struct Row { const char *name; QByteArray lrc; std::size_t want; };
    QByteArray binary(4096, '\0');
    binary.prepend("[00:00.40]a\n[00:02.00]b\n");
    for (const Row &r : {Row{"two lines, one past the media's end", "[00:00.40]a\n[00:02.00]b\n[09:00.00]gone\n", 2},
                         Row{"binary", binary, 3}, Row{"no stamps", "just text\n", 3}, Row{"none", {}, 3}}) {
        SCOPED_TRACE(r.name);
        QFile::remove(lrc);
        if (!r.lrc.isEmpty())
            ASSERT_TRUE(writeText(lrc, r.lrc));
        ASSERT_TRUE(open());
        EXPECT_EQ(w.sentences().size(), r.want);
        EXPECT_EQ(w.p1->ticks().size(), r.want);
    }

    // Read whole at opening: deleting it afterwards changes nothing.
    ASSERT_TRUE(writeText(lrc, "[00:00.40]a\n[00:02.00]b\n"));
    ASSERT_TRUE(open());
    QFile::remove(lrc);
    w.showSentenceList();
    ASSERT_EQ(w.sentences().size(), 2u);
    // The last line ends with its sound (the media's end as its next stamp).
    EXPECT_NEAR(w.sentences()[1].end, 4.6, 0.03);
    SentenceList *list = w.sentenceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model().rowCount(), 2);

    // The list follows the time the status line shows, and moves only when the sentence does.
    mp.url = QStringLiteral("file://") + wav;
    mp.state = PlayStateValue::Playing;
    mp.dur = 5.0;
    for (const auto &[at, row] : std::vector<std::pair<double, int>>{{0.1, -1}, {0.6, 0}, {1.8, 0}, {2.6, 1}, {4.4, 1}}) {
        mp.position = at;
        w.tick();
        EXPECT_EQ(list->heard(), row) << at;
    }

    // Without a transcript the list shows the pause-found sentences, times only.
    ASSERT_TRUE(open());
    EXPECT_EQ(list->model().rowCount(), 3);
    EXPECT_FALSE(list->model().hasTexts());
    // A note per line, for what a check finds.
    list->setLineNote(1, QStringLiteral("92%"));
    EXPECT_EQ(list->model().index(1).data(SentenceListModel::NoteRole).toString(), QStringLiteral("92%"));
    list->clearNotes();
    EXPECT_EQ(list->model().index(1).data(SentenceListModel::NoteRole).toString(), QString());

    // Media the analysis cannot read: the last line waits for the length the player reports.
    const QString stream = dir.filePath(QStringLiteral("stream.mp3"));
    ASSERT_TRUE(writeText(dir.filePath(QStringLiteral("stream.lrc")), "[00:01.00]a\n[00:03.00]b\n"));
    mp.dur = 0.0;
    w.tick();
    media::LoadAudio(w.ctx(), stream);
    ASSERT_EQ(w.sentences().size(), 1u);
    mp.dur = 8.0;
    w.tick();
    ASSERT_EQ(w.sentences().size(), 2u);
    EXPECT_EQ(w.sentences()[1].end, 8.0f);
    EXPECT_EQ(list->model().rowCount(), 2);
}
