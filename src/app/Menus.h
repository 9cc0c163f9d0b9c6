#pragma once
// The menu tree, entry by entry, and the rule that enables the two save entries.
#include "codec/TextCodec.h"

#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMainWindow;
class QPlainTextEdit;

struct MenuEntry {
    const char *name;     // objectName of the QAction (or QMenu for top-level entries)
    QString caption;
    QKeySequence shortcut;
    int picture;          // 1..20, 0 for none
    const char *parent;   // top-level menu name; nullptr for a top-level entry
    QKeySequence alt = {};   // a second key for the same entry (our own entries only)
    bool checkable = false;  // an entry that switches a mode on and off (our own entries only)
};

// In order, left to right and top to bottom; separators are named s0..s4 with caption "-".
// Our own menu, 练习, stands after 复读 and holds every command added to the program's own
// three menus; those three are exactly as they always were.
const std::vector<MenuEntry> &menuTree();

// The 24 x 24 picture beside an entry: the desktop theme's icon where it has a fitting one,
// else our own drawing.
QIcon menuPicture(int n);
// Our own drawing of picture n, 24 x 24 on a transparent ground; null outside 1..20.
QPixmap drawnMenuPicture(int n);

// Builds the menu bar of the window; every action gets its entry's name as objectName.
void buildMenus(QMainWindow &w);

// 练习 → 文字编码 (mnuTextEncoding) at the end of 练习: one checkable entry per encoding a learner
// can choose (objectName "enc:" and the encoding's name). Each time it opens, the entry of
// inUse() is checked, and every entry is enabled only when there is one; choosing an entry
// calls choose with its encoding.
QMenu *buildEncodingMenu(QMainWindow &w, std::function<std::optional<codec::Encoding>()> inUse,
                         std::function<void(codec::Encoding)> choose);

// mnuSave follows hasTxt, mnuSaveAs follows whether the pane holds any text at all.
// Cheap enough for every 20 ms tick: it never copies the pane's text.
void applyEnablingRule(QAction *save, QAction *saveAs, bool hasTxt, const QPlainTextEdit &pane);
