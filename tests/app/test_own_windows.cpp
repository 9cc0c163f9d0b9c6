// The windows of our own as the learner opens them on the screen there is: the sentence list,
// the check's result and the drill's choices, each wholly on the screen and none over the text
// pane. Run on the offscreen platform's own screen, and again on a 1280 x 1024 and a 1024 x 768
// one (see tests/CMakeLists.txt).
#include "app/CheckWindow.h"
#include "app/Placement.h"
#include "app/SentenceList.h"
#include "support/WindowHarness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void expectClear(const QRect &r, const QRect &avail, const QRect &pane, const char *what)
{
    EXPECT_TRUE(avail.contains(r)) << what << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                   << r.height() << " on " << avail.width() << "x" << avail.height();
    EXPECT_FALSE(r.intersects(pane)) << what;
}

}  // namespace

TEST(OwnWindows, TheListTheCheckAndTheDrillChoicesOpenOnTheScreenAndOffThePane)
{
    FakeWindow t;
    Form1 &w = t.w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QScreen *screen = w.screen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    // The screen the run was set up for, when it was.
    if (const QByteArray size = qgetenv("VELMORA_TEST_SCREEN"); !size.isEmpty())
        ASSERT_EQ(QStringLiteral("%1x%2").arg(avail.width()).arg(avail.height()), QString::fromLatin1(size));
    const QRect pane = placement::onScreen(*w.Rtb);
    ASSERT_TRUE(avail.contains(w.frameGeometry()));

    w.showSentenceList();
    ASSERT_NE(w.sentenceList(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.sentenceList()));
    expectClear(w.sentenceList()->frameGeometry(), avail, pane, "句子列表");
    // Where the screen has room beside the window, the list covers nothing of it.
    if (avail.right() - w.frameGeometry().right() >= 470)
        EXPECT_FALSE(w.sentenceList()->frameGeometry().intersects(w.frameGeometry()));

    w.checkDictation();
    ASSERT_NE(w.checkWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.checkWindow()));
    expectClear(w.checkWindow()->frameGeometry(), avail, pane, "批改结果");

    // Closed and opened again, a window left where it was stays there.
    w.sentenceList()->move(w.sentenceList()->pos() + QPoint(-7, -3));
    const QPoint moved = w.sentenceList()->pos();
    ASSERT_TRUE(avail.contains(w.sentenceList()->frameGeometry()));
    w.sentenceList()->close();
    w.showSentenceList();
    EXPECT_EQ(w.sentenceList()->pos(), moved);

    for (const char *name : {"drillPasses", "drillGap"}) {
        auto *box = w.findChild<QComboBox *>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->showPopup();
        QWidget *popup = box->view()->window();
        ASSERT_TRUE(popup->isVisible()) << name;
        expectClear(popup->frameGeometry(), avail, pane, name);
        box->hidePopup();
    }
    w.sentenceList()->close();
    w.checkWindow()->close();
}
