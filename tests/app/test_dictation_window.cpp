// Dictation mode on the whole window: the transcript kept out of the pane, the learner's own file
// beside the lesson, and F10's check in 批改结果.
#include "app/CheckWindow.h"
#include "app/Form1.h"
#include "codec/TextCodec.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "support/SpokenLesson.h"
#include "support/WindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QAction *act(Form1 &w, const char *name) { return w.findChild<QAction *>(QString::fromLatin1(name)); }

// The check runs beside the window: true once its result is shown.
bool checked(Form1 &w)
{
    return QTest::qWaitFor([&] { return w.checkWindow() && !w.checkWindow()->isChecking(); }, 20000);
}

// A transcript of three sentences, in GB18030 with CR LF as a textbook pack ships it.
const QByteArray kTranscript = codec::encode(QStringLiteral("Every morning I wake up at half past six.\r\n"
                                                           "Then I make a cup of tea, 我喝茶。\r\n"
                                                           "At seven I walk to the bus stop.\r\n"),
                                            codec::Encoding::Gb18030);

void clickSentence(CheckWindow &cw, int paragraph)
{
    auto *text = cw.findChild<QTextEdit *>(QStringLiteral("checkText"));
    QTextCursor at(text->document()->findBlockByNumber(paragraph));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(at).center() + QPoint(4, 0));
}

}  // namespace

TEST(DictationWindow, TranscriptKeptAsideDictationSavedBesideAndChecked)
{
    FakeWindow t;
    const QString config = t.dir.filePath(QStringLiteral("config/dictation-mode"));
    t.w.rememberDictationIn(config);
    t.w.show();
    t.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.w));
    ASSERT_FALSE(t.w.st.dictation);

    const QString lessonDir = t.dir.filePath(QStringLiteral("unit"));
    ASSERT_TRUE(QDir().mkpath(lessonDir));
    const QString audio = lessonDir + QStringLiteral("/lesson.mp3");
    const QString transcript = lessonDir + QStringLiteral("/lesson.txt");
    const QString mine = lessonDir + QStringLiteral("/lesson.听写.txt");
    ASSERT_TRUE(writeAll(audio, "not really sound"));
    ASSERT_TRUE(writeAll(transcript, kTranscript));

    // Ctrl+D in the pane: the mode goes on, is remembered, and nothing is typed.
    t.w.Rtb->setFocus();
    QTest::keyClick(t.w.Rtb, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(t.w.st.dictation);
    EXPECT_TRUE(act(t.w, "actDictation")->isChecked());
    EXPECT_EQ(readAll(config).trimmed(), "1");
    EXPECT_TRUE(t.w.Rtb->document()->isEmpty());

    // Opening the lesson: the pane is empty, bound to the learner's own file.
    t.dlg.files.push_back(audio);
    act(t.w, "mnuOpenAudio")->trigger();
    EXPECT_TRUE(t.w.Rtb->document()->isEmpty());
    EXPECT_TRUE(t.w.st.HasTxt);
    EXPECT_EQ(t.w.st.TxtPath, mine);
    t.w.tick();
    EXPECT_TRUE(act(t.w, "mnuSave")->isEnabled());

    // Typed with a few mistakes: the first sentence right, the second with a near miss and a
    // wrong word, the third left out but for two words.
    QTest::keyClicks(t.w.Rtb, QStringLiteral("every morning i wake up at half past 6. then i make a cap of coffee "));
    t.w.Rtb->insertPlainText(QStringLiteral("我喝茶"));   // as an input method hands it over
    QTest::keyClicks(t.w.Rtb, QStringLiteral(" at seven"));
    QTest::keyClick(t.w.Rtb, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readAll(mine), QByteArray("every morning i wake up at half past 6. then i make a cap of coffee 我喝茶 at seven\r\n"));
    EXPECT_EQ(readAll(transcript), kTranscript);
    EXPECT_TRUE(t.dlg.errors.isEmpty()) << t.dlg.errors.join('\n').toStdString();

    // F10: 批改结果 with each sentence's accuracy and the whole text's.
    QTest::keyClick(t.w.Rtb, Qt::Key_F10);
    ASSERT_TRUE(checked(t.w));
    CheckWindow *cw = t.w.checkWindow();
    ASSERT_NE(cw, nullptr);
    EXPECT_TRUE(cw->isVisible());
    EXPECT_FALSE(cw->isModal());
    EXPECT_EQ(cw->windowTitle(), QStringLiteral("批改结果"));
    const lesson::CheckResult &r = cw->result();
    ASSERT_EQ(r.sentences.size(), 3u);
    // 9 of 9; "Then I make a cup of tea, 我喝茶": 10 words, 8 right and a near miss (cap) = 85 %;
    // "At seven I walk to the bus stop": 2 of 8 = 25 %. The whole: (19 + 0.5) / 27 = 72 %.
    EXPECT_EQ(r.sentences[0].percent(), 100);
    EXPECT_EQ(r.sentences[1].percent(), 85);
    EXPECT_EQ(r.sentences[2].percent(), 25);
    EXPECT_EQ(r.percent(), 72);
    EXPECT_TRUE(cw->findChild<QLabel *>(QStringLiteral("checkSummary"))->text().contains(QStringLiteral("正确率 72%")));
    const QString second = CheckWindow::sentenceHtml(r.sentences[1]);
    EXPECT_TRUE(second.contains(QStringLiteral("<span style=\"color:#d35400\">cup<sub>(cap)</sub></span>")))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("<span style=\"color:#c0392b\"><s>coffee</s> tea</span>")))
        << second.toStdString();
    EXPECT_TRUE(CheckWindow::sentenceHtml(r.sentences[2]).contains(QStringLiteral("background-color:#e4e4e4\">&nbsp;walk&nbsp;")));
    // The learner's text is only read.
    EXPECT_EQ(t.w.Rtb->toPlainText(), QStringLiteral("every morning i wake up at half past 6. then i make a cap of coffee 我喝茶 at seven"));

    // Ctrl+C in the window copies the plain text.
    QGuiApplication::clipboard()->clear();
    // The offscreen platform leaves the main window active; a desktop's window manager would not.
    QApplication::setActiveWindow(cw);
    ASSERT_EQ(QApplication::activeWindow(), cw);
    QTest::keyClick(cw->findChild<QTextEdit *>(QStringLiteral("checkText")), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, cw->plainText());
    EXPECT_TRUE(copied.startsWith(QStringLiteral("1. 正确率 100%  Every morning I wake up at half past six\n2. 正确率 85%  ")));
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\n全文 正确率 72%\n")));

    // No sentences found in this (unplayable) recording: the window says so and offers no click.
    EXPECT_EQ(cw->match(), CheckWindow::Match::None);
    EXPECT_TRUE(cw->hint().contains(QStringLiteral("无法与录音对应"))) << cw->hint().toStdString();
    EXPECT_FALSE(cw->hint().contains(QStringLiteral("单击句子可循环播放"))) << cw->hint().toStdString();
    clickSentence(*cw, 1);
    EXPECT_EQ(t.w.st.StartPos, 0.0f);

    // Opened again: the dictation is back where it stopped.
    t.dlg.files.push_back(audio);
    act(t.w, "mnuOpenAudio")->trigger();
    EXPECT_EQ(t.w.Rtb->toPlainText().toStdString(), "every morning i wake up at half past 6. then i make a cap of coffee 我喝茶 at seven\n");

    // Unsaved typing, then the mode switched off: the prompt first; Cancel keeps all as it was.
    t.w.Rtb->moveCursor(QTextCursor::End);
    QTest::keyClicks(t.w.Rtb, QStringLiteral(" i walk"));
    t.dlg.answers.push_back(MsgAnswer::Cancel);
    act(t.w, "actDictation")->trigger();
    EXPECT_TRUE(t.w.st.dictation);
    EXPECT_TRUE(act(t.w, "actDictation")->isChecked());
    EXPECT_EQ(t.w.st.TxtPath, mine);
    ASSERT_EQ(t.dlg.questions.size(), 1u);
    // Yes saves the dictation, and the pane shows the transcript as before.
    t.dlg.answers.push_back(MsgAnswer::Yes);
    act(t.w, "actDictation")->trigger();
    EXPECT_FALSE(t.w.st.dictation);
    EXPECT_EQ(readAll(config).trimmed(), "0");
    EXPECT_TRUE(readAll(mine).endsWith("at seven\r\n i walk\r\n")) << readAll(mine).toStdString();
    EXPECT_EQ(t.w.st.TxtPath, transcript);
    EXPECT_TRUE(t.w.Rtb->toPlainText().startsWith(QStringLiteral("Every morning")));
    EXPECT_EQ(readAll(transcript), kTranscript);

    // The next start takes the mode from its file.
    FakeWindow next;
    next.w.rememberDictationIn(config);
    EXPECT_FALSE(next.w.st.dictation);
    ASSERT_TRUE(writeAll(config, "1\n"));
    next.w.rememberDictationIn(config);
    EXPECT_TRUE(next.w.st.dictation);
    EXPECT_TRUE(act(next.w, "actDictation")->isChecked());
}

TEST(DictationWindow, NothingToCheckSaysWhy)
{
    FakeWindow t;
    t.w.show();
    // No lesson open: no transcript.
    act(t.w, "actCheck")->trigger();
    ASSERT_TRUE(checked(t.w));
    EXPECT_EQ(t.w.checkWindow()->result().problem, lesson::CheckProblem::NoReference);
    EXPECT_EQ(t.w.checkWindow()->findChild<QLabel *>(QStringLiteral("checkSummary"))->text(),
              lesson::problemText(lesson::CheckProblem::NoReference));

    // A lesson with its transcript, nothing typed yet.
    const QString audio = t.dir.filePath(QStringLiteral("a.mp3"));
    ASSERT_TRUE(writeAll(audio, "x"));
    ASSERT_TRUE(writeAll(t.dir.filePath(QStringLiteral("a.txt")), "Hello there.\r\n"));
    t.w.st.dictation = true;
    media::LoadAudio(t.w.ctx(), audio);
    act(t.w, "actCheck")->trigger();
    ASSERT_TRUE(checked(t.w));
    EXPECT_EQ(t.w.checkWindow()->result().problem, lesson::CheckProblem::NothingTyped);
}

TEST(DictationWindow, DictationFileBesideTheLessonOrInTheDocumentsFolder)
{
    QTemporaryDir dir;
    const QString docs = dir.filePath(QStringLiteral("docs"));
    const QString lesson = dir.filePath(QStringLiteral("unit1.mp3"));
    EXPECT_EQ(media::dictationFile(lesson, docs), dir.filePath(QStringLiteral("unit1.听写.txt")));
    // A folder that cannot take the file (here: not there at all) sends it to the documents.
    const QString away = dir.filePath(QStringLiteral("gone/unit2.v1.mp3"));
    EXPECT_EQ(media::dictationFile(away, docs), docs + QStringLiteral("/Velmora/unit2.v1.听写.txt"));
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/Velmora")).isDir());
    // One already kept there is found again, before any beside the lesson would be made.
    ASSERT_TRUE(writeAll(docs + QStringLiteral("/Velmora/unit1.听写.txt"), "kept\r\n"));
    EXPECT_EQ(media::dictationFile(lesson, docs), docs + QStringLiteral("/Velmora/unit1.听写.txt"));
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("unit1.听写.txt")), "beside\r\n"));
    EXPECT_EQ(media::dictationFile(lesson, docs), dir.filePath(QStringLiteral("unit1.听写.txt")));
}

// On the real player: a click on a sentence of the result loops that sentence of the recording.
TEST(DictationWindow, AClickOnASentenceLoopsIt)
{
    const spoken::LessonFile f(3, 7, 30.0);
    ASSERT_TRUE(f.lesson) << f.why.toStdString();
    ASSERT_TRUE(writeAll(f.dir.filePath(QStringLiteral("lesson.txt")), "One sentence here. A second one! And the third?\r\n"));
    MpvPlayer mp(QStringLiteral("null"));
    FakeDialogs dlg;
    Form1 w(mp, dlg, f.dir.path());
    w.show();
    w.st.dictation = true;
    media::LoadAudio(w.ctx(), f.path);
    ASSERT_TRUE(w.Rtb->document()->isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.analysis().running() && !w.analysis().frames().empty(); }, 60000));
    ASSERT_EQ(w.sentences().size(), 3u);
    w.Rtb->setPlainText(QStringLiteral("one sentence here a second one"));
    act(w, "actCheck")->trigger();
    ASSERT_TRUE(checked(w));
    CheckWindow *cw = w.checkWindow();
    // The made-up lesson says other words than its text: matched, by lengths only.
    EXPECT_NE(cw->match(), CheckWindow::Match::None);
    ASSERT_NE(cw, nullptr);
    ASSERT_EQ(cw->result().sentences.size(), 3u);
    EXPECT_EQ(cw->result().sentences[2].percent(), 0);
    clickSentence(*cw, 2);
    EXPECT_TRUE(cw->notice().isEmpty()) << cw->notice().toStdString();
    EXPECT_EQ(w.st.StartPos, w.sentences()[2].start);
    EXPECT_EQ(w.st.EndPos, w.sentences()[2].end);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const double p = mp.currentPosition().value_or(-1);
        return mp.playState() == PlayStateValue::Playing && p >= w.sentences()[2].start && p < w.sentences()[2].end;
    }, 20000));
}
