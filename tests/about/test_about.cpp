// The about box and the two web pages.
#include "about/About.h"
#include "pictures/Pictures.h"
#include "core/Twips.h"
#include "media/Media.h"
#include "support/FakeDialogs.h"
#include "support/WindowHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Closes whatever about box a test left open and lets Qt delete it.
struct AboutFixture : ::testing::Test {
    // Closes every top-level widget named Form2, then runs the deferred deletions at once, so a
    // box a test left open is gone before the next test starts.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form2"))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts only the visible Form2 windows. A closed box still awaiting deletion is not counted;
    // each bool adds 0 or 1.
    static int openBoxes()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->objectName() == QLatin1String("Form2") && w->isVisible();
        return n;
    }
    // Runs the pending deletions that a close under WA_DeleteOnClose queues, so a QPointer to a
    // closed box reads null right after.
    static void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Splits CR LF text into its lines. Text that ends in CR LF leaves an empty last piece, which
    // is checked and dropped: "a\r\nb\r\n" splits into "a", "b" and "", and two lines are
    // returned.
    static QStringList lines(const QString &crlfText)
    {
        QStringList l = crlfText.split(QStringLiteral("\r\n"));
        EXPECT_EQ(l.last(), QString()) << "the last line ends with CR LF too";
        l.removeLast();
        return l;
    }
};

}  // namespace

TEST_F(AboutFixture, ShowsItsControlsWhereTheyBelong)
{
    QWidget *box = about::ShowAbout();
    ASSERT_NE(box, nullptr);
    // The layout is given in twips and turned into pixels at the box's own logical DPI, so these
    // checks hold at any screen scale.
    const double dpi = box->logicalDpiX();
    auto px = [dpi](double tw) { return twips::toPx(tw, dpi); };

    EXPECT_EQ(box->windowTitle(), QStringLiteral("关于..."));
    EXPECT_TRUE(box->isWindow());
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(box->minimumSize(), QSize(px(4680), px(3825)));
    EXPECT_EQ(box->maximumSize(), box->minimumSize());
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
    // The spot lies right of Label1 and above the bands, in none of the listed controls, so it
    // samples the box's own background.
    EXPECT_EQ(box->grab().toImage().pixelColor(px(4500), px(150)), QColor(Qt::white));

    // From the top of the stack down.
    struct Ctl { const char *name; int l, t, w, h; };
    // Listed topmost first. A later child is painted over an earlier one, so each control must
    // come earlier in children() than the one listed before it. Shape1 starts at -15 twips, just
    // past the left edge.
    const Ctl table[] = {
        {"Command1", 1470, 3270, 1710, 330}, {"Text2", 405, 2670, 3915, 795},
        {"Text1", 375, 780, 3915, 1470},     {"Label1", 2715, 105, 1440, 525},
        {"Shape2", 1260, 2430, 4665, 105},   {"Shape1", -15, 2280, 4665, 105},
    };
    const QObjectList kids = box->children();
    qsizetype above = kids.size();
    for (const Ctl &c : table) {
        QWidget *w = box->findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), QRect(px(c.l), px(c.t), px(c.w), px(c.h))) << c.name;
        const qsizetype at = kids.indexOf(w);
        EXPECT_LT(at, above) << c.name << " lies under the control listed before it";
        above = at;
    }
    auto *Image1 = box->findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_NE(Image1, nullptr);
    // The logo lies under every control in the table, and its size is the picture's own.
    EXPECT_LT(kids.indexOf(Image1), above);
    EXPECT_EQ(Image1->geometry(), QRect(QPoint(px(180), px(60)), logoPicture().size()));
    EXPECT_EQ(Image1->pixmap().toImage(), logoPicture().toImage());

    // A band's colour is read from its palette's Window role; the lambda takes the named child to
    // exist.
    auto band = [box](const char *n) {
        return box->findChild<QWidget *>(QString::fromLatin1(n))->palette().color(QPalette::Window);
    };
    EXPECT_EQ(band("Shape1"), QColor(152, 183, 218));
    EXPECT_EQ(band("Shape2"), QColor(245, 132, 18));

    auto *Label1 = box->findChild<QLabel *>(QStringLiteral("Label1"));
    EXPECT_EQ(Label1->text(), QStringLiteral("Velmora 0.99"));
    EXPECT_EQ(Label1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(Label1->font().pointSize(), 12);
    EXPECT_EQ(Label1->palette().color(QPalette::Window), QColor(Qt::white));

    auto *Command1 = box->findChild<QPushButton *>(QStringLiteral("Command1"));
    EXPECT_EQ(Command1->text(), QStringLiteral("确定"));
    EXPECT_FALSE(Command1->isDefault());
    EXPECT_FALSE(Command1->autoDefault());
}

TEST_F(AboutFixture, TextsHoldTheNoticeAndTheDedication)
{
    // lines() also checks that the notice ends with CR LF.
    const QStringList notice = lines(about::kNotice);
    ASSERT_EQ(notice.size(), 6);
    // What plays the media here, and every kind of file the open dialog offers.
    EXPECT_EQ(notice[0], QStringLiteral("由 libmpv 播放，FFmpeg 解码"));
    EXPECT_EQ(notice[1], QStringLiteral("支持 mp3、wma、wav、au、rm 文件"));
    EXPECT_EQ(notice[2], QStringLiteral("及 ram 播放列表，无需另装解码器"));
    // Each pattern, taken as "*.ext", loses its first two characters. The extension left must
    // appear on one of the two lines that list the file kinds.
    for (const QString &pattern : FileList::defaultPattern().split(QLatin1Char(';'))) {
        const QString kind = pattern.mid(2);
        EXPECT_TRUE(notice[1].contains(kind) || notice[2].contains(kind)) << kind.toStdString();
    }
    for (const QString &l : notice)
        EXPECT_FALSE(l.contains(QStringLiteral("Windows")) || l.contains(QStringLiteral("Real"))) << l.toStdString();
    EXPECT_EQ(notice[3], QStringLiteral("功能请见菜单及提示"));
    EXPECT_FALSE(notice[4].trimmed().isEmpty());
    EXPECT_FALSE(notice[5].trimmed().isEmpty());
    const QStringList dedication = lines(about::kDedication);
    ASSERT_EQ(dedication.size(), 2);

    QWidget *box = about::ShowAbout();
    auto *Text1 = box->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    auto *Text2 = box->findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
    ASSERT_TRUE(Text1 && Text2);
    // Shown as lines, the CR LF of each taken as its line break.
    EXPECT_EQ(Text1->toPlainText().split('\n').mid(0, 6), notice);
    EXPECT_EQ(Text2->toPlainText().split('\n').mid(0, 2), dedication);
    EXPECT_EQ(Text2->font().family(), QStringLiteral("幼圆"));
    EXPECT_EQ(Text2->font().pointSize(), 12);
    // The default font, at most its size: taken down only as far as every notice line fits
    // on one line of the box.
    EXPECT_EQ(Text1->font().family(), QFont().family());
    EXPECT_LE(Text1->font().pointSizeF(), QFont().pointSizeF());
    // Each shown line must fit within the edit's width less the document margin on both sides.
    const QFontMetrics fm(Text1->font());
    for (const QString &line : Text1->toPlainText().split('\n'))
        EXPECT_LE(fm.horizontalAdvance(line), Text1->width() - 2 * Text1->document()->documentMargin()) << line.toStdString();
    for (QPlainTextEdit *t : {Text1, Text2}) {
        EXPECT_EQ(t->frameShape(), QFrame::NoFrame);
        // Compared with a fresh QPlainTextEdit: the boxes keep the default background colour.
        EXPECT_EQ(t->palette().color(QPalette::Base), QPlainTextEdit().palette().color(QPalette::Base));
    }
}

TEST_F(AboutFixture, TextsRefuseTypingButCanBeCopied)
{
    QWidget *box = about::ShowAbout();
    // Typing, Backspace and Delete must leave the text as it was. Ctrl+A and Ctrl+C must still
    // copy, the clipboard holding the selection with its paragraph separators turned into '\n'.
    for (const char *name : {"Text1", "Text2"}) {
        auto *t = box->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        const QString before = t->toPlainText();
        t->setFocus();
        QTest::keyClicks(t, QStringLiteral("xyz"));
        QTest::keyClick(t, Qt::Key_Backspace);
        QTest::keyClick(t, Qt::Key_Delete);
        EXPECT_EQ(t->toPlainText(), before) << name;
        QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), t->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'))
            << name;
        // Rules out a pass in which the selection and the clipboard are both empty.
        EXPECT_TRUE(QApplication::clipboard()->text().contains(before.left(4))) << name;
    }
}

TEST_F(AboutFixture, KeyboardTabOrderAndNoDefaultButton)
{
    QWidget *box = about::ShowAbout();
    auto *Text1 = box->findChild<QWidget *>(QStringLiteral("Text1"));
    auto *Text2 = box->findChild<QWidget *>(QStringLiteral("Text2"));
    auto *Command1 = box->findChild<QWidget *>(QStringLiteral("Command1"));
    // The next control Tab goes to (the text boxes' scroll bars and viewports take no Tab).
    auto nextTab = [](QWidget *w) {
        for (QWidget *n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                return n;
        return w;
    };
    EXPECT_EQ(nextTab(Text1), Text2);
    EXPECT_EQ(nextTab(Text2), Command1);
    // The order wraps from the button back to the first text box.
    EXPECT_EQ(nextTab(Command1), Text1);

    // Esc does not close it, nor does Enter while the focus is in a text box.
    Text1->setFocus();
    QTest::keyClick(Text1, Qt::Key_Escape);
    QTest::keyClick(Text1, Qt::Key_Return);
    // Escape goes both to the text box and to the box itself; neither may close it.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    // Enter on the focused button presses it.
    QPointer<QWidget> guard(box);
    Command1->setFocus();
    QTest::keyClick(Command1, Qt::Key_Return);
    deleteClosed();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(AboutFixture, OneBoxAtATimeAndAFreshOneAfterOk)
{
    // A second call while a box is open must give the same widget, restored from minimized, and no
    // second window.
    QPointer<QWidget> first = about::ShowAbout();
    first->showMinimized();
    QWidget *again = about::ShowAbout();
    EXPECT_EQ(again, first.data());
    EXPECT_FALSE(again->isMinimized()) << "shown again, brought to the front";
    EXPECT_EQ(openBoxes(), 1);

    auto *Text1 = first->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    // A selection made here must not carry over into the box shown after OK.
    Text1->selectAll();
    first->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    deleteClosed();
    EXPECT_TRUE(first.isNull()) << "OK closes and discards the box";
    EXPECT_EQ(openBoxes(), 0);

    // After OK, a new call builds a fresh box with its text unselected and the notice shown again.
    QWidget *fresh = about::ShowAbout();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(openBoxes(), 1);
    auto *freshText = fresh->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    EXPECT_FALSE(freshText->textCursor().hasSelection());
    EXPECT_EQ(freshText->toPlainText().split('\n').mid(0, 6), lines(about::kNotice));

    // The frame's close box discards it as well.
    QPointer<QWidget> g(fresh);
    fresh->close();
    deleteClosed();
    EXPECT_TRUE(g.isNull());
}

TEST_F(AboutFixture, ProgramRunsOnUntilTheBoxIsClosed)
{
    // The box has no parent, so closing the main window must not end the loop; only closing the
    // box, as the last window, does. The nested single shots run these steps in order inside the
    // event loop.
    QWidget mainWindow;
    mainWindow.show();
    QPointer<QWidget> box = about::ShowAbout();
    bool runningAfterMainClosed = false;
    bool quitByLastWindow = false;
    QTimer::singleShot(0, [&] {
        mainWindow.close();
        QTimer::singleShot(0, [&] {
            runningAfterMainClosed = box && box->isVisible();
            // Connected only after the main window has closed, so the flag is set only by the
            // box's close.
            QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { quitByLastWindow = true; });
            box->close();
        });
    });
    // Runs the event loop until the last window closes; a normal quit gives 0.
    const int rc = execUntilLastWindowCloses();
    EXPECT_TRUE(runningAfterMainClosed);
    EXPECT_TRUE(quitByLastWindow);
    EXPECT_EQ(rc, 0);
}

TEST(WebLinks, OpenTheCommunitysPagesAndStaySilentOnFailure)
{
    // Runs once with the fake's open succeeding and once with it failing. Either way no error is
    // shown and no question asked.
    for (const bool works : {true, false}) {
        FakeDialogs dlg;
        dlg.openUrlResult = works;
        about::OpenDaily(dlg);
        about::OpenBBS(dlg);
        // The daily page is opened twice to show that each call opens it again rather than once
        // only.
        about::OpenDaily(dlg);
        ASSERT_EQ(dlg.openedUrls.size(), 3u);
        const QUrl daily = dlg.openedUrls[0], bbs = dlg.openedUrls[1];
        EXPECT_EQ(daily, QUrl(about::kDailyUrl));
        EXPECT_EQ(bbs, QUrl(about::kBbsUrl));
        EXPECT_EQ(dlg.openedUrls[2], daily) << "each use opens the page anew";
        // Only the scheme, path and query are checked, and that the two hosts differ, without
        // fixing what the hosts are.
        EXPECT_EQ(daily.scheme(), QStringLiteral("http"));
        EXPECT_EQ(daily.path(), QStringLiteral("/daily.htm"));
        EXPECT_TRUE(bbs.path().isEmpty() || bbs.path() == QStringLiteral("/"));
        EXPECT_TRUE(bbs.query().isEmpty());
        EXPECT_NE(daily.host(), bbs.host());
        EXPECT_TRUE(dlg.errors.isEmpty());
        EXPECT_TRUE(dlg.questions.empty());
    }
}
