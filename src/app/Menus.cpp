/*
 * Builds the main window's menu bar from one fixed table of entries, then adds an encoding submenu
 * and keeps the two save entries' enabled state up to date. buildMenus walks menuTree() in order:
 * an entry with no parent opens a new top-level menu, and each later entry goes into the menu
 * opened most recently. Every menu and action is named after its entry, so other code finds them
 * with findChild. buildEncodingMenu finds mnuPractice by that name, so it must run after
 * buildMenus.
 */
#include "app/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>

// Built once, on the first call, and shared by every caller after that; a child entry must come
// after its own top-level entry, because buildMenus places entries by position, not by their
// parent field.
const std::vector<MenuEntry> &menuTree()
{
    // Picture 0 means no icon; only speedFaster has a second key, and only actDrill and
    // actDictation can be checked.
    static const std::vector<MenuEntry> tree = {
        {"mnuFile", QStringLiteral("文件(&F)"), {}, 0, nullptr},
        {"mnuOpenAudio", QStringLiteral("打开音频文件...(&A)"), QKeySequence(Qt::CTRL | Qt::Key_O), 1, "mnuFile"},
        {"mnuOpenDir", QStringLiteral("打开音频文件目录..."), {}, 2, "mnuFile"},
        {"s0", QStringLiteral("-"), {}, 0, "mnuFile"},
        {"mnuLoadTxt", QStringLiteral("载入文本文件...(&T)"), QKeySequence(Qt::CTRL | Qt::Key_L), 3, "mnuFile"},
        {"mnuSave", QStringLiteral("保存听写文件...(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), 4, "mnuFile"},
        {"mnuSaveAs", QStringLiteral("听写文件另存为..."), {}, 5, "mnuFile"},
        {"s1", QStringLiteral("-"), {}, 0, "mnuFile"},
        {"mnuPrint", QStringLiteral("打印当前脚本(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P), 6, "mnuFile"},
        {"s2", QStringLiteral("-"), {}, 0, "mnuFile"},
        {"mnuSetup", QStringLiteral("设置字体...(&U)"), QKeySequence(Qt::CTRL | Qt::Key_F), 7, "mnuFile"},
        {"mnuExit", QStringLiteral("退出(&Q)"), {}, 8, "mnuFile"},
        {"mnuRepeat", QStringLiteral("复读(&R)"), {}, 0, nullptr},
        {"mnuStset", QStringLiteral("设置当前点为复读开始点"), QKeySequence(Qt::Key_F2), 9, "mnuRepeat"},
        {"mnuLeftMove", QStringLiteral("左移复读开始点"), QKeySequence(Qt::CTRL | Qt::Key_F2), 10, "mnuRepeat"},
        {"mnuEdset", QStringLiteral("设置当前点为复读终点"), QKeySequence(Qt::Key_F3), 11, "mnuRepeat"},
        {"mnuRightMove", QStringLiteral("右移复读结束点"), QKeySequence(Qt::CTRL | Qt::Key_F3), 19, "mnuRepeat"},
        {"mnuPause", QStringLiteral("暂停/继续"), QKeySequence(Qt::Key_F4), 12, "mnuRepeat"},
        {"mnuStop", QStringLiteral("停止"), QKeySequence(Qt::CTRL | Qt::Key_F4), 13, "mnuRepeat"},
        {"s3", QStringLiteral("-"), {}, 0, "mnuRepeat"},
        {"mnuBack", QStringLiteral("回到复读区域开始点"), QKeySequence(Qt::Key_F5), 14, "mnuRepeat"},
        {"mnupForward", QStringLiteral("复读区域等距后移"), QKeySequence(Qt::Key_F6), 17, "mnuRepeat"},
        {"mnupBackward", QStringLiteral("复读区域等距前移"), QKeySequence(Qt::CTRL | Qt::Key_F6), 18, "mnuRepeat"},
        {"mnuBackwardseek", QStringLiteral("快退"), QKeySequence(Qt::Key_F7), 15, "mnuRepeat"},
        {"mnuForwardseek", QStringLiteral("快进"), QKeySequence(Qt::CTRL | Qt::Key_F7), 16, "mnuRepeat"},
        {"s4", QStringLiteral("-"), {}, 0, "mnuRepeat"},
        {"mnuClearR", QStringLiteral("清除当前复读区域"), QKeySequence(Qt::Key_F11), 20, "mnuRepeat"},
        {"mnuPractice", QStringLiteral("练习(&P)"), {}, 0, nullptr},
        {"actPreviousSentence", QStringLiteral("上一句"), QKeySequence(Qt::Key_F8), 0, "mnuPractice"},
        {"actNextSentence", QStringLiteral("下一句"), QKeySequence(Qt::Key_F9), 0, "mnuPractice"},
        {"actHeardSentence", QStringLiteral("重复当前句"), QKeySequence(Qt::Key_F12), 0, "mnuPractice"},
        {"actSentenceList", QStringLiteral("句子列表"), QKeySequence(Qt::CTRL | Qt::Key_T), 0, "mnuPractice"},
        {"actDrill", QStringLiteral("逐句跟练"), QKeySequence(Qt::CTRL | Qt::Key_R), 0, "mnuPractice", {}, true},
        {"actZoomIn", QStringLiteral("放大复读区域条"), QKeySequence(Qt::CTRL | Qt::Key_Up), 0, "mnuPractice"},
        {"actZoomOut", QStringLiteral("缩小复读区域条"), QKeySequence(Qt::CTRL | Qt::Key_Down), 0, "mnuPractice"},
        {"sp0", QStringLiteral("-"), {}, 0, "mnuPractice"},
        {"speedSlower", QStringLiteral("减慢"), QKeySequence(Qt::CTRL | Qt::Key_Minus), 0, "mnuPractice"},
        {"speedFaster", QStringLiteral("加快"), QKeySequence(Qt::CTRL | Qt::Key_Equal), 0, "mnuPractice",
         QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"speedNormal", QStringLiteral("原速"), QKeySequence(Qt::CTRL | Qt::Key_0), 0, "mnuPractice"},
        {"sp1", QStringLiteral("-"), {}, 0, "mnuPractice"},
        {"actDictation", QStringLiteral("听写模式"), QKeySequence(Qt::CTRL | Qt::Key_D), 0, "mnuPractice", {}, true},
        {"actCheck", QStringLiteral("批改"), QKeySequence(Qt::Key_F10), 0, "mnuPractice"},
        {"mnuA", QStringLiteral("关于(&A)"), {}, 0, nullptr},
        {"mnuAbout", QStringLiteral("关于(&B)...."), {}, 0, "mnuA"},
        {"mnuDaily", QStringLiteral("Kaluna英语每日听力(&D)..."), {}, 0, "mnuA"},
        {"mnuBBS", QStringLiteral("Kaluna英语论坛(&S)..."), {}, 0, "mnuA"},
    };
    return tree;
}

void buildMenus(QMainWindow &w)
{
    // Stays null until the first top-level entry; the table opens with one, so no child is ever
    // added before a menu exists.
    QMenu *current = nullptr;
    for (const MenuEntry &e : menuTree()) {
        // The parent's name is never looked up here: e.g. mnuOpenAudio lands in 文件 only because it
        // follows mnuFile in the table.
        if (!e.parent) {
            current = w.menuBar()->addMenu(e.caption);
            current->setObjectName(QString::fromLatin1(e.name));
            // The menu's own action gets the name too, so a findChild search for a QAction by that
            // name finds it.
            current->menuAction()->setObjectName(QString::fromLatin1(e.name));
            continue;
        }
        QAction *a = nullptr;
        // A caption of "-" marks a separator; its shortcut and picture are ignored.
        if (e.caption == QLatin1String("-")) {
            a = current->addSeparator();
        } else {
            // The window owns the action and deletes it along with itself.
            a = new QAction(e.caption, &w);
            // The second key is added only when the entry also has a main key; for speedFaster
            // that gives both Ctrl+= and Ctrl++.
            if (!e.shortcut.isEmpty()) {
                QList<QKeySequence> keys{e.shortcut};
                if (!e.alt.isEmpty())
                    keys.append(e.alt);
                a->setShortcuts(keys);
                a->setShortcutContext(Qt::WindowShortcut);
            }
            a->setCheckable(e.checkable);
            // Only a nonzero picture number gets an icon.
            if (e.picture)
                a->setIcon(menuPicture(e.picture));
            current->addAction(a);
            // Shortcuts act whichever control has the focus, with the menu closed.
            w.addAction(a);
        }
        // Separators are named as well (s0..s4, sp0, sp1).
        a->setObjectName(QString::fromLatin1(e.name));
    }
}

// Relies on buildMenus having already created the menu named mnuPractice.
QMenu *buildEncodingMenu(QMainWindow &w, std::function<std::optional<codec::Encoding>()> inUse,
                         std::function<void(codec::Encoding)> choose)
{
    QMenu *practice = w.findChild<QMenu *>(QStringLiteral("mnuPractice"));
    QMenu *m = practice->addMenu(QStringLiteral("文字编码"));
    m->setObjectName(QStringLiteral("mnuTextEncoding"));
    m->menuAction()->setObjectName(QStringLiteral("mnuTextEncoding"));
    // The group makes the checks exclusive: checking one encoding unchecks the one checked before.
    auto *group = new QActionGroup(m);
    for (const codec::Encoding enc : codec::choosable()) {
        QAction *a = m->addAction(QStringLiteral("%1（%2）").arg(codec::name(enc), codec::description(enc)));
        a->setObjectName(QStringLiteral("enc:") + codec::name(enc));
        a->setCheckable(true);
        // The encoding is stored as an int, and both lambdas below read it back from this field.
        a->setData(int(enc));
        group->addAction(a);
    }
    // inUse is asked again each time the menu opens; when it has no encoding, every entry is
    // disabled and none is checked.
    QObject::connect(m, &QMenu::aboutToShow, m, [m, inUse = std::move(inUse)] {
        const std::optional<codec::Encoding> now = inUse();
        for (QAction *a : m->actions()) {
            a->setEnabled(now.has_value());
            a->setChecked(now && a->data().toInt() == int(*now));
        }
    });
    // A click reaches the submenu as triggered(action), and the action's stored int is turned back
    // into the encoding.
    QObject::connect(m, &QMenu::triggered, m,
                     [choose = std::move(choose)](QAction *a) { choose(codec::Encoding(a->data().toInt())); });
    return m;
}

// A null action is skipped, so a caller may pass only one of the two.
void applyEnablingRule(QAction *save, QAction *saveAs, bool hasTxt, const QPlainTextEdit &pane)
{
    if (save)
        save->setEnabled(hasTxt);
    if (saveAs)
        saveAs->setEnabled(!pane.document()->isEmpty());
}
