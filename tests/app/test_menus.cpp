// The menu tree, its pictures, the shortcuts and the rule that enables the save entries.
#include "app/Form1.h"
#include "app/Menus.h"
#include "codec/EncodingMemory.h"
#include "repeat/Repeat.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"
#include "support/Harness.h"
#include "support/TextBytes.h"
#include "text/TextFiles.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <functional>
#include <set>

namespace {

// One expected menu entry, with its object name, its caption as UTF-16 and its main shortcut.
// picture is the number passed to drawnMenuPicture, and 0 means the action must have no icon. alt
// is an optional second shortcut, and checkable says whether the action must be checkable. A
// caption of "-" marks a separator, for which only the name and the separator flag are checked.
struct Entry {
    const char *name;
    const char16_t *caption;
    QKeySequence key;
    int picture;   // 0: none
    QKeySequence alt = {};   // a second key
    bool checkable = false;  // switches a mode of ours on and off
};

// An empty key sequence; empty sequences are left out of the expected shortcut list, so an entry
// whose keys are both none must have no shortcuts at all.
const QKeySequence none;
// Ctrl plus the given key, as a one-key sequence.
const QKeySequence ctrl(Qt::Key k) { return QKeySequence(Qt::CTRL | k); }

// Top-level menus, each with its entries in order.
const std::vector<std::pair<Entry, std::vector<Entry>>> &expectedTree()
{
    // Built once on first use and shared by every caller. The order of the pairs is the menu bar's
    // order, and each vector is its menu's action order, because the tree test compares by index.
    static const std::vector<std::pair<Entry, std::vector<Entry>>> tree = {
        {{"mnuFile", u"文件(&F)", none, 0},
         {
             {"mnuOpenAudio", u"打开音频文件...(&A)", ctrl(Qt::Key_O), 1},
             {"mnuOpenDir", u"打开音频文件目录...", none, 2},
             {"s0", u"-", none, 0},
             {"mnuLoadTxt", u"载入文本文件...(&T)", ctrl(Qt::Key_L), 3},
             {"mnuSave", u"保存听写文件...(&S)", ctrl(Qt::Key_S), 4},
             {"mnuSaveAs", u"听写文件另存为...", none, 5},
             {"s1", u"-", none, 0},
             {"mnuPrint", u"打印当前脚本(&P)", ctrl(Qt::Key_P), 6},
             {"s2", u"-", none, 0},
             {"mnuSetup", u"设置字体...(&U)", ctrl(Qt::Key_F), 7},
             {"mnuExit", u"退出(&Q)", none, 8},
         }},
        {{"mnuRepeat", u"复读(&R)", none, 0},
         {
             {"mnuStset", u"设置当前点为复读开始点", QKeySequence(Qt::Key_F2), 9},
             {"mnuLeftMove", u"左移复读开始点", ctrl(Qt::Key_F2), 10},
             {"mnuEdset", u"设置当前点为复读终点", QKeySequence(Qt::Key_F3), 11},
             {"mnuRightMove", u"右移复读结束点", ctrl(Qt::Key_F3), 19},
             {"mnuPause", u"暂停/继续", QKeySequence(Qt::Key_F4), 12},
             {"mnuStop", u"停止", ctrl(Qt::Key_F4), 13},
             {"s3", u"-", none, 0},
             {"mnuBack", u"回到复读区域开始点", QKeySequence(Qt::Key_F5), 14},
             {"mnupForward", u"复读区域等距后移", QKeySequence(Qt::Key_F6), 17},
             {"mnupBackward", u"复读区域等距前移", ctrl(Qt::Key_F6), 18},
             {"mnuBackwardseek", u"快退", QKeySequence(Qt::Key_F7), 15},
             {"mnuForwardseek", u"快进", ctrl(Qt::Key_F7), 16},
             {"s4", u"-", none, 0},
             {"mnuClearR", u"清除当前复读区域", QKeySequence(Qt::Key_F11), 20},
         }},
        // Our own menu: everything beyond the program's first three menus, each with its key.
        {{"mnuPractice", u"练习(&P)", none, 0},
         {
             {"actPreviousSentence", u"上一句", QKeySequence(Qt::Key_F8), 0},
             {"actNextSentence", u"下一句", QKeySequence(Qt::Key_F9), 0},
             {"actHeardSentence", u"重复当前句", QKeySequence(Qt::Key_F12), 0},
             {"actSentenceList", u"句子列表", ctrl(Qt::Key_T), 0},
             {"actDrill", u"逐句跟练", ctrl(Qt::Key_R), 0, none, true},
             {"actZoomIn", u"放大复读区域条", ctrl(Qt::Key_Up), 0},
             {"actZoomOut", u"缩小复读区域条", ctrl(Qt::Key_Down), 0},
             {"sp0", u"-", none, 0},
             {"speedSlower", u"减慢", ctrl(Qt::Key_Minus), 0},
             {"speedFaster", u"加快", ctrl(Qt::Key_Equal), 0, ctrl(Qt::Key_Plus)},
             {"speedNormal", u"原速", ctrl(Qt::Key_0), 0},
             {"sp1", u"-", none, 0},
             {"actDictation", u"听写模式", ctrl(Qt::Key_D), 0, none, true},
             {"actCheck", u"批改", QKeySequence(Qt::Key_F10), 0},
             {"mnuTextEncoding", u"文字编码", none, 0},
         }},
        {{"mnuA", u"关于(&A)", none, 0},
         {
             {"mnuAbout", u"关于(&B)....", none, 0},
             {"mnuDaily", u"Kaluna英语每日听力(&D)...", none, 0},
             {"mnuBBS", u"Kaluna英语论坛(&S)...", none, 0},
         }},
    };
    // A reference to the function-local static, so it stays valid after the call returns.
    return tree;
}

// One main window over a fake player and fake dialogs, working in a temporary directory. dir, mp
// and dlg are declared before w, so they are built before the window that is handed them and
// destroyed after it.
struct Win {
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w{mp, dlg, dir.path()};
    // Looks up an action by object name anywhere under the window. Callers dereference the result
    // without checking, so the name must exist.
    QAction *act(const char *name) { return w.findChild<QAction *>(QString::fromLatin1(name)); }
};

}  // namespace

TEST(Menus, TheTreeEntryByEntry)
{
    Win t;
    const QList<QAction *> top = t.w.menuBar()->actions();
    const auto &tree = expectedTree();
    // ASSERT rather than EXPECT, so the index loop below never reads past the end of either list.
    ASSERT_EQ(top.size(), qsizetype(tree.size()));
    for (size_t m = 0; m < tree.size(); ++m) {
        const Entry &me = tree[m].first;
        QAction *ma = top[m];
        EXPECT_EQ(ma->objectName(), QString::fromLatin1(me.name));
        EXPECT_EQ(ma->text(), QString::fromUtf16(me.caption));
        // Stops here because the menu is dereferenced on the next lines.
        ASSERT_NE(ma->menu(), nullptr);
        EXPECT_TRUE(ma->icon().isNull()) << me.name;
        const QList<QAction *> items = ma->menu()->actions();
        const auto &want = tree[m].second;
        // The counts must agree before the entries are compared position by position.
        ASSERT_EQ(items.size(), qsizetype(want.size())) << me.name;
        for (size_t i = 0; i < want.size(); ++i) {
            const Entry &e = want[i];
            QAction *a = items[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(a->objectName(), QString::fromLatin1(e.name));
            // For separators only the name and the separator flag are checked; caption, keys and
            // icon are not.
            if (QStringView(e.caption) == u"-") {
                EXPECT_TRUE(a->isSeparator());
                continue;
            }
            EXPECT_FALSE(a->isSeparator());
            EXPECT_EQ(a->text(), QString::fromUtf16(e.caption));
            // The expected shortcuts are the main key and then the alternate, with empty ones
            // skipped. For example, speedFaster expects [Ctrl+=, Ctrl++] and mnuOpenDir expects an
            // empty list.
            QList<QKeySequence> keys;
            for (const QKeySequence &k : {e.key, e.alt})
                if (!k.isEmpty())
                    keys.append(k);
            EXPECT_EQ(a->shortcuts(), keys);
            // Window context lets the key fire while focus is in a child such as the text pane,
            // which the shortcut test depends on.
            if (!e.key.isEmpty())
                EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
            // An icon is present exactly when the entry has a picture number.
            EXPECT_EQ(a->icon().isNull(), e.picture == 0);
            if (e.picture) {
                // Our own drawing of that number is among the icon's pictures when the theme has none.
                const QImage shown = a->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
                const QImage own = drawnMenuPicture(e.picture).toImage().convertToFormat(QImage::Format_ARGB32);
                // The pixel comparison is skipped when a theme supplies an icon of that name,
                // since the pixmap then comes from the theme and not from the drawing.
                if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(a->icon().name()))
                    EXPECT_EQ(shown, own);
            }
            // These run before the timer's first tick, while every entry is still enabled, even
            // Save with no file bound.
            EXPECT_TRUE(a->isEnabled());
            EXPECT_TRUE(a->isVisible());
            // Only actDrill and actDictation are checkable; every other entry must not be.
            EXPECT_EQ(a->isCheckable(), e.checkable);
        }
    }
}

TEST(Menus, EachPictureIsItsOwn24By24DrawingOnATransparentGround)
{
    // Holds the raw ARGB32 bytes of each drawing; insert returns false on a byte-identical repeat.
    std::set<QByteArray> seen;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const QImage img = drawnMenuPicture(n).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(24, 24));
        int clear = 0, solid = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const int a = qAlpha(img.pixel(x, y));
                clear += a == 0;
                solid += a == 255;
            }
        // More than a fifth of the 576 pixels (over 115) must be fully transparent and more than
        // 12 fully opaque, so each drawing is neither blank nor a filled square.
        EXPECT_GT(clear, 24 * 24 / 5);
        EXPECT_GT(solid, 12);
        // The images are converted to one format first, so equal bytes mean equal pictures.
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes())).second)
            << "same picture as another entry";
        // menuPicture, themed or drawn, must always yield a usable 24 x 24 pixmap.
        EXPECT_FALSE(menuPicture(n).pixmap(24, 24).isNull());
    }
    // Numbers outside 1..20 have no drawing.
    EXPECT_TRUE(drawnMenuPicture(0).isNull());
    EXPECT_TRUE(drawnMenuPicture(21).isNull());
}

TEST(EnablingRule, SaveFollowsTheBindingAndSaveAsAnyText)
{
    // Save is enabled exactly when a text file is bound, whatever the pane holds. Save As is
    // enabled exactly when the pane is non-empty, and a lone space or line break already counts.
    const struct { bool hasTxt; QString text; bool save, saveAs; } cases[] = {
        {false, QString(), false, false},
        {false, QStringLiteral("a"), false, true},
        {false, QStringLiteral(" "), false, true},
        {false, QStringLiteral("\n"), false, true},
        {false, QStringLiteral("\r\n"), false, true},
        {true, QString(), true, false},
        {true, QStringLiteral("abc\r\n"), true, true},
    };
    // Parentless actions and an unshown pane: the rule is a plain function, tested without a
    // window.
    QAction save(nullptr), saveAs(nullptr);
    QPlainTextEdit pane;
    // The same actions and pane are reused across cases, so each case relies on the rule setting
    // both flags anew.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasTxt << " '" << c.text.toStdString() << "'");
        pane.setPlainText(c.text);
        applyEnablingRule(&save, &saveAs, c.hasTxt, pane);
        EXPECT_EQ(save.isEnabled(), c.save);
        EXPECT_EQ(saveAs.isEnabled(), c.saveAs);
    }
}

TEST(EnablingRule, TheTimerAppliesItWithinATick)
{
    Win t;
    QAction *save = t.act("mnuSave");
    QAction *saveAs = t.act("mnuSaveAs");
    // Until the first tick every entry is enabled.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(saveAs->isEnabled());
    // After one tick with no bound file and an empty pane, both entries go off.
    QTRY_VERIFY_WITH_TIMEOUT(!save->isEnabled() && !saveAs->isEnabled(), 2000);
    // Text alone enables Save As but not Save.
    t.w.Rtb->insertPlainText(QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(saveAs->isEnabled(), 2000);
    EXPECT_FALSE(save->isEnabled());
    // A bound file with an empty pane: Save on and Save As off, as in the sixth row of the table
    // above.
    t.w.st.HasTxt = true;
    t.w.Rtb->clear();
    QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled() && !saveAs->isEnabled(), 2000);
}

TEST(Shortcuts, FunctionKeysActFromTheTextPaneAndLeaveItAlone)
{
    Win t;
    // Window-context shortcuts are only delivered to the active window, so the test waits for
    // activation before typing.
    t.w.show();
    t.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.w));
    t.w.Rtb->setPlainText(QStringLiteral("first line\nsecond"));
    t.w.Rtb->setFocus();
    QTextCursor cur = t.w.Rtb->textCursor();
    // The cursor is set inside "first", so a key that reached the editor would move it, select
    // text or insert something.
    cur.setPosition(4);
    t.w.Rtb->setTextCursor(cur);
    QTRY_VERIFY_WITH_TIMEOUT(t.w.Rtb->hasFocus(), 2000);

    const struct { const char *name; Qt::Key key; Qt::KeyboardModifiers mods; } keys[] = {
        {"mnuStset", Qt::Key_F2, Qt::NoModifier},      {"mnuLeftMove", Qt::Key_F2, Qt::ControlModifier},
        {"mnuEdset", Qt::Key_F3, Qt::NoModifier},      {"mnuRightMove", Qt::Key_F3, Qt::ControlModifier},
        {"mnuPause", Qt::Key_F4, Qt::NoModifier},      {"mnuStop", Qt::Key_F4, Qt::ControlModifier},
        {"mnuBack", Qt::Key_F5, Qt::NoModifier},       {"mnupForward", Qt::Key_F6, Qt::NoModifier},
        {"mnupBackward", Qt::Key_F6, Qt::ControlModifier}, {"mnuBackwardseek", Qt::Key_F7, Qt::NoModifier},
        {"mnuForwardseek", Qt::Key_F7, Qt::ControlModifier}, {"mnuClearR", Qt::Key_F11, Qt::NoModifier},
        {"actPreviousSentence", Qt::Key_F8, Qt::NoModifier}, {"actNextSentence", Qt::Key_F9, Qt::NoModifier},
        {"actHeardSentence", Qt::Key_F12, Qt::NoModifier}, {"actZoomIn", Qt::Key_Up, Qt::ControlModifier},
        {"actZoomOut", Qt::Key_Down, Qt::ControlModifier},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        // A fresh spy for each action, so every count covers only that key.
        QSignalSpy spy(t.act(k.name), &QAction::triggered);
        QTest::keyClick(t.w.Rtb, k.key, k.mods);
        // Each key must trigger its action exactly once, and leave the pane's text, cursor and
        // selection untouched.
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(t.w.Rtb->toPlainText(), QStringLiteral("first line\nsecond"));
        EXPECT_EQ(t.w.Rtb->textCursor().position(), 4);
        EXPECT_FALSE(t.w.Rtb->textCursor().hasSelection());
    }

    // A disabled entry's shortcut does nothing: with no file bound, Ctrl+S after a tick.
    QAction *save = t.act("mnuSave");
    // Waits for the tick that applies the enabling rule and turns Save off.
    QTRY_VERIFY_WITH_TIMEOUT(!save->isEnabled(), 2000);
    QSignalSpy saves(save, &QAction::triggered);
    // With Save disabled, Ctrl+S neither triggers it nor types into the pane.
    QTest::keyClick(t.w.Rtb, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(t.w.Rtb->toPlainText(), QStringLiteral("first line\nsecond"));
}

// Each Repeat entry does what the command it names does: the same region and the same calls on
// the player as calling that command directly, from a state where no two commands agree.
TEST(RepeatMenu, EachEntryRunsTheCommandItNames)
{
    using Cmd = std::function<void(Form1State &, Player &)>;
    // Maps each menu name to the command it should run. Pause and Stop take only the player, so
    // lambdas adapt them to the shared signature.
    const struct { const char *name; Cmd command; } entries[] = {
        {"mnuStset", repeat::Stset},
        {"mnuLeftMove", repeat::LeftMove},
        {"mnuEdset", repeat::Edset},
        {"mnuRightMove", repeat::RightMove},
        {"mnuPause", [](Form1State &, Player &p) { repeat::Pause(p); }},
        {"mnuStop", [](Form1State &, Player &p) { repeat::Stop(p); }},
        {"mnuBack", repeat::Back},
        {"mnupForward", repeat::pForward},
        {"mnupBackward", repeat::pBackward},
        {"mnuBackwardseek", repeat::Backwardseek},
        {"mnuForwardseek", repeat::Forwardseek},
        {"mnuClearR", repeat::ClearR},
    };
    // Playing at 22 s of 65 s in the region 10-30 s.
    const auto prepare = [](Form1State &st, FakePlayer &mp) {
        mp.url = QStringLiteral("file:///m/unit1.mp3");
        mp.state = PlayStateValue::Playing;
        mp.dur = 65.0;
        mp.position = 22.0;
        st.MediaLen = 65.0f;
        st.StartPos = 10.0f;
        st.EndPos = 30.0f;
        // The recorded calls are cleared last, so only the command's own calls are compared.
        mp.calls.clear();
        mp.seeks.clear();
    };
    // The region bounds and the player's call log; the defaulted == compares all three.
    struct Effect {
        float start, end;
        QStringList calls;
        bool operator==(const Effect &) const = default;
    };
    std::vector<Effect> seen;
    for (const auto &e : entries) {
        SCOPED_TRACE(e.name);
        Form1State st;
        FakePlayer mp;
        prepare(st, mp);
        e.command(st, mp);
        // The expected effect comes from calling the command directly on a fresh state and player
        // prepared the same way.
        const Effect want{st.StartPos, st.EndPos, mp.calls};

        // A fresh window for each entry, so no entry sees an earlier one's changes.
        Win t;
        prepare(t.w.st, t.mp);
        t.act(e.name)->trigger();
        const Effect got{t.w.st.StartPos, t.w.st.EndPos, t.mp.calls};
        // Floats are compared exactly because both paths run the same command on identical inputs.
        EXPECT_EQ(got.start, want.start);
        EXPECT_EQ(got.end, want.end);
        EXPECT_EQ(got.calls, want.calls);
        // If two commands had the same effect from this state, swapping their menu entries would
        // go unnoticed, so every effect must differ from all earlier ones.
        for (const Effect &other : seen)
            EXPECT_FALSE(other == want) << "two commands have the same effect here: the table cannot tell them apart";
        seen.push_back(want);
    }
}

// 文字编码 checks the encoding the pane's file was read in, and choosing another reads it again in
// that one; with no file, nothing can be chosen.
TEST(Menus, TextEncodingShowsAndChangesThePanesEncoding)
{
    Win t;
    // Remembered encodings are kept under the temporary directory; the setting is undone at the
    // end so later tests do not share the file.
    codec::rememberEncodingsIn(t.dir.filePath(QStringLiteral("config/text-encodings")));
    QMenu *menu = t.w.findChild<QMenu *>(QStringLiteral("mnuTextEncoding"));
    ASSERT_NE(menu, nullptr);
    // One entry per choosable encoding.
    ASSERT_EQ(menu->actions().size(), qsizetype(codec::choosable().size()));
    // Emits aboutToShow, since that is when the menu refreshes its check marks, then collects the
    // checked entries' names. Every entry must be checkable.
    auto shown = [menu] {
        emit menu->aboutToShow();
        QStringList on;
        for (QAction *a : menu->actions()) {
            EXPECT_TRUE(a->isCheckable());
            if (a->isChecked())
                on << a->objectName();
        }
        return on;
    };
    // With no file bound, nothing is checked and the entries are disabled.
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(t.act("enc:Big5")->isEnabled());

    const QString path = t.dir.filePath(QStringLiteral("lyric.txt"));
    // The file holds Big5 bytes with a CRLF line ending.
    writeAll(path, big5(QStringLiteral("星星點點亮\r\n")));
    QString why;
    ASSERT_TRUE(text::bindTextFile(t.w.ctx(), path, why));
    // Once the file is bound, the menu checks GB18030 as the encoding the file was read in, and
    // the entries become choosable.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("enc:GB18030")});
    EXPECT_TRUE(t.act("enc:Big5")->isEnabled());
    t.act("enc:Big5")->trigger();
    // Choosing Big5 reads the file again, and the pane then shows the characters with the line
    // ending as a plain newline.
    EXPECT_EQ(t.w.Rtb->toPlainText(), QStringLiteral("星星點點亮\n"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("enc:Big5")});
    codec::rememberEncodingsIn(QString());
}
