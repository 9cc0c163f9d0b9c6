// The dialogs as the user sees them: Qt's own texts in Chinese, each filter described once, the
// folder chooser's starting place.
#include "app/QtDialogs.h"
#include "support/AsStarted.h"
#include "core/CommonDialog.h"
#include "text/Print.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Calls show, which runs a modal dialog; once the dialog is up, look gets it and the dialog is
// then rejected, or accepted. False when no dialog of type D came up within the deadline.
template <class D>
bool whileShown(const std::function<void()> &show, const std::function<void(D *)> &look, bool accept = false)
{
    // Set only once a visible dialog of type D has been found and handed to look; show() returns
    // only after that dialog closes, so the result is read after the whole exchange.
    bool seen = false;
    // The timer fires inside the modal dialog's own event loop, because show() blocks until the
    // dialog ends; polling is the only way to reach it while it is up.
    QTimer poll;
    poll.setInterval(5);
    int waited = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // activeModalWidget is null or another kind of window until the dialog is up, and the
        // isVisible check keeps look from seeing a dialog that is modal but not yet shown.
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()); d && d->isVisible()) {
            // Stopped before look runs, since look may process events (qWaitFor does), and a
            // still-running timer would call look a second time on the same dialog.
            poll.stop();
            seen = true;
            look(d);
            // With accept true, the dialog is accepted through QDialog, as an OK press would, so
            // the caller's result path runs. Otherwise it is rejected, as Cancel would.
            if (accept)
                static_cast<QDialog *>(d)->accept();
            else
                d->reject();
        } else if ((waited += 5) > 10000) {
            // Closing whatever modal window is up lets show() return, so a wrong dialog ends the
            // test with false instead of hanging it.
            poll.stop();
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        }
    });
    // Started before show() because show() does not return while its dialog is open.
    poll.start();
    show();
    return seen;
}

// A text shown to the user with its access key marks, and a menu entry's key after its tab,
// taken out: "打开(&O)" gives "打开", "复制(&C)\tCtrl+C" gives "复制".
QString shown(QString t)
{
    // Keeps the text before the first tab: "复制(&C)\tCtrl+C" becomes "复制(&C)".
    t = t.section(QLatin1Char('\t'), 0, 0);
    // Drops a Chinese-style key mark of one character in brackets, "(&C)", before any other
    // ampersand is touched.
    t.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    // What is left is a Latin-style mark such as "&Open", which becomes "Open".
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

// Holds no Latin letter, so no English word: what a Chinese dialog shows.
void expectChinese(const QString &text, const char *what)
{
    const QString t = shown(text);
    // An empty text would hold no Latin letter and pass the next check without showing anything,
    // so it fails here.
    EXPECT_FALSE(t.isEmpty()) << what;
    EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << what << ": " << text.toStdString();
}

// A filter in the "description|patterns" form, shared by the open dialog and the filter test.
const QString kMediaFilter =
    QStringLiteral("支持的媒体文件(*.wma;*.mp3;*.wav;*.au;*.rm;*.ram)|*.wma;*.mp3;*.wav;*.au;*.rm;*.ram");

}  // namespace

TEST_F(ChineseQtTexts, QuestionBoxButtons)
{
    for (const MsgButtons b : {MsgButtons::YesNo, MsgButtons::YesNoCancel}) {
        QtDialogs dlg;
        QStringList texts;
        EXPECT_TRUE(whileShown<QMessageBox>([&] { dlg.question(QStringLiteral("是否保存更改？"), b); },
                                            [&](QMessageBox *box) {
                                                for (QAbstractButton *button : box->buttons())
                                                    texts << button->text();
                                            }));
        // Two buttons for Yes/No and three for Yes/No/Cancel, so no button is missing or added.
        ASSERT_EQ(texts.size(), b == MsgButtons::YesNo ? 2 : 3);
        for (const QString &t : texts) {
            expectChinese(t, "button");
            // Besides holding no Latin letter, no button may read exactly as Qt's English default.
            for (const char *english : {"Yes", "No", "Cancel"})
                EXPECT_NE(shown(t), QLatin1String(english));
        }
    }
}

TEST_F(ChineseQtTexts, FileAndFolderDialogLabelsButtonsAndViews)
{
    const struct { const char *what; std::function<void(QtDialogs &)> show; } uses[] = {
        {"open", [](QtDialogs &d) { d.fileDialog(false, qtFileFilter(kMediaFilter), QString()); }},
        {"save", [](QtDialogs &d) { d.fileDialog(true, qtFileFilter(QStringLiteral("*.txt")), QString()); }},
        {"folder", [](QtDialogs &d) { d.browseFolder(QStringLiteral("请选择音频文件所在目录:")); }},
    };
    for (const auto &use : uses) {
        SCOPED_TRACE(use.what);
        QtDialogs dlg;
        // An ASSERT inside the look lambda ends only the lambda; the dialog is still rejected and
        // whileShown still returns true.
        EXPECT_TRUE(whileShown<QFileDialog>([&] { use.show(dlg); }, [&](QFileDialog *d) {
            expectChinese(d->windowTitle(), "title");
            // Object names of Qt's widget-based file dialog. They are found only when that dialog
            // is used, not a platform one.
            for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                auto *l = d->findChild<QLabel *>(QString::fromLatin1(name));
                ASSERT_NE(l, nullptr) << name;
                expectChinese(l->text(), name);
            }
            const auto buttons = d->findChild<QDialogButtonBox *>()->buttons();
            // Two buttons: the one that accepts and Cancel.
            EXPECT_EQ(buttons.size(), 2);
            for (QAbstractButton *b : buttons)
                expectChinese(b->text(), "button");
            for (const char *name : {"backButton", "forwardButton", "toParentButton", "newFolderButton",
                                     "listModeButton", "detailModeButton"}) {
                auto *b = d->findChild<QToolButton *>(QString::fromLatin1(name));
                ASSERT_NE(b, nullptr) << name;
                expectChinese(b->toolTip(), name);
            }
            // The detail view, should the user switch to it.
            auto *tree = d->findChild<QTreeView *>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            // Every header of the detail view is checked, whatever the number of columns.
            for (int i = 0; i < tree->model()->columnCount(); ++i)
                expectChinese(tree->model()->headerData(i, Qt::Horizontal).toString(), "column");
        }));
    }
}

TEST_F(ChineseQtTexts, FileDialogShowsEachFilterOnce)
{
    // Each case gives the filter, the single text the type box must show, and the sorted names
    // listed. The description alone shows for the pipe form, and a bare pattern shows as itself.
    // c.doc never matches; the folder sub is listed with each filter.
    const struct { QString filter, shown; QStringList files; } cases[] = {
        {kMediaFilter, QStringLiteral("支持的媒体文件(*.wma;*.mp3;*.wav;*.au;*.rm;*.ram)"), {"a.MP3", "sub"}},
        {QStringLiteral("*.txt"), QStringLiteral("*.txt"), {"b.txt", "sub"}},
        {QStringLiteral("Txt文本|*.txt"), QStringLiteral("Txt文本"), {"b.txt", "sub"}},
    };
    QTemporaryDir dir;
    for (const char *name : {"a.MP3", "b.txt", "c.doc"}) {
        // Empty files are enough here. Each is closed when f leaves the loop body.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        QtDialogs dlg;
        // The start path names a file inside dir, so the list shown is dir's.
        EXPECT_TRUE(whileShown<QFileDialog>([&] { dlg.fileDialog(false, qtFileFilter(c.filter), dir.filePath("x")); },
                                            [&](QFileDialog *d) {
            auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // One entry: the filter is described once, not once more by its patterns.
            ASSERT_EQ(types->count(), 1);
            EXPECT_EQ(types->itemText(0), c.shown);
            // Still a filter: the patterns choose the files, whatever their letter case.
            auto *list = d->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            const QModelIndex root = list->rootIndex();
            QStringList names;
            // The file system model fills in the background, so the rows are read again until the
            // expected count is there.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                names.clear();
                for (int r = 0; r < list->model()->rowCount(root); ++r)
                    names << list->model()->index(r, 0, root).data().toString();
                return names.size() == c.files.size();
            }));
            // Sorted so the order of the view does not matter: "a.MP3" sorts before "sub".
            names.sort();
            EXPECT_EQ(names, c.files);
            // The kind of a folder, as the detail view would show it.
            for (int r = 0; r < list->model()->rowCount(root); ++r)
                if (list->model()->index(r, 0, root).data().toString() == QLatin1String("sub"))
                    expectChinese(list->model()->index(r, 2, root).data().toString(), "kind");
        }));
    }
}

// Switched to the detail view, a file's size, kind and date are Chinese too, whatever the
// system's locale (Qt formats sizes and dates in the system's, and the kind is the desktop's
// description of the type in the default locale's language).
TEST_F(ChineseQtTexts, DetailViewRowsInChinese)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("b.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 500 bytes, so the size column shows a formatted size and not an empty one.
        f.write(QByteArray(500, 'x'));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QtDialogs dlg;
    EXPECT_TRUE(whileShown<QFileDialog>([&] { dlg.fileDialog(false, qtFileFilter(QStringLiteral("*.txt")), dir.filePath("x")); },
                                        [&](QFileDialog *d) {
        d->setViewMode(QFileDialog::Detail);
        auto *tree = d->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        const QModelIndex root = tree->rootIndex();
        QAbstractItemModel *m = tree->model();
        // The dates come in once the folder has been read.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Two rows: b.txt and the folder sub.
            if (m->rowCount(root) != 2)
                return false;
            for (int r = 0; r < 2; ++r)
                if (m->index(r, 3, root).data().toString().isEmpty())
                    return false;
            return true;
        })) << "rows: " << m->rowCount(root);
        for (int r = 0; r < 2; ++r) {
            const QString name = m->index(r, 0, root).data().toString();
            SCOPED_TRACE(name.toStdString());
            // Only the file's size is checked; the folder's size column is left out.
            if (name == QLatin1String("b.txt"))
                expectChinese(m->index(r, 1, root).data().toString(), "size");
            for (int c : {2, 3})
                expectChinese(m->index(r, c, root).data().toString(), c == 2 ? "kind" : "date");
        }
    }));
}

TEST_F(ChineseQtTexts, TextPaneMenu)
{
    QPlainTextEdit pane;
    pane.setPlainText(QStringLiteral("abc"));
    pane.selectAll();
    // createStandardContextMenu hands the new menu to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(pane.createStandardContextMenu());
    int entries = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        ++entries;
        expectChinese(a->text(), "entry");
    }
    // At least six of the seven entries listed, so a menu that lost most of its entries fails.
    EXPECT_GE(entries, 6);   // undo, redo, cut, copy, paste, delete, select all
}

TEST(FolderChooser, StartsAtTheDesktopWithNothingChosen)
{
    // The environment is changed for each case, so the values it had are kept to be put back at
    // the end.
    const QByteArray homeWas = qgetenv("HOME"), configWas = qgetenv("XDG_CONFIG_HOME");
    struct Case { const char *what; const char *userDirs; const char *make; const char *start; };
    const Case cases[] = {
        {"XDG desktop folder", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "桌面", "桌面"},
        {"the usual name", nullptr, "Desktop", "Desktop"},
        {"named but missing", "XDG_DESKTOP_DIR=\"$HOME/gone\"\n", nullptr, ""},
        {"none at all", nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home, config;
        // HOME and XDG_CONFIG_HOME point at fresh folders, so only the case's own desktop setting
        // is seen.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        if (c.userDirs) {
            QFile f(config.filePath(QStringLiteral("user-dirs.dirs")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.userDirs);
        }
        if (c.make)
            ASSERT_TRUE(QDir(home.path()).mkdir(QString::fromUtf8(c.make)));
        // Made in every case, so the home has a folder the chooser could select. The list's
        // selection must still stay empty.
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("lessons")));
        const QString want = QDir(home.path()).filePath(QString::fromUtf8(c.start));

        // desktopFolder must name the same place before the dialog is opened.
        EXPECT_EQ(QDir(desktopFolder()), QDir(want));
        QtDialogs dlg;
        EXPECT_TRUE(whileShown<QFileDialog>([&] { dlg.browseFolder(QStringLiteral("请选择音频文件所在目录:")); },
                                            [&](QFileDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("请选择音频文件所在目录:"));
            EXPECT_EQ(d->directory(), QDir(want));
            EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
            auto *list = d->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
            EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text().isEmpty());
        }));
    }
    qputenv("HOME", homeWas);
    // isNull tells an unset variable from an empty one, so an unset one is unset again rather than
    // left empty.
    if (configWas.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configWas);
}

TEST(FontDialog, OpensOnThePanesFontAndOkWithoutAChangeChangesNothing)
{
    // style is null where the family is not installed, and its style name is not checked.
    struct Case { const char *family; double pt; bool bold, italic; const char *style; };
    const Case cases[] = {
        {"DejaVu Sans", 12, false, false, "Book"},   // no style called Regular or Normal
        {"DejaVu Sans", 12, true, true, "Bold Oblique"},
        {"DejaVu Sans", 10.5, false, true, "Oblique"},   // a size the dialog's list has not
        {"Liberation Sans", 9, true, false, "Bold"},
        {"宋体", 9, false, false, nullptr},   // not installed: another family draws it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << c.pt << (c.bold ? " bold" : "") << (c.italic ? " italic" : ""));
        QPlainTextEdit pane;
        QFont f(QString::fromUtf8(c.family));
        f.setPointSizeF(c.pt);
        f.setBold(c.bold);
        f.setItalic(c.italic);
        pane.setFont(f);
        const QFont before = pane.font();
        // The family that really draws the font. For 宋体, which is not installed, this is another
        // family, and the dialog is expected to show that one.
        const QString drawnBy = QFontInfo(before).family();
        ASSERT_TRUE(QFontDatabase::hasFamily(drawnBy)) << drawnBy.toStdString();

        QtDialogs dlg;
        bool applied = false;
        // Accepted with true: OK is pressed with nothing changed in the dialog.
        EXPECT_TRUE(whileShown<QFontDialog>([&] { applied = text::ChooseBoxFont(dlg, pane); }, [&](QFontDialog *d) {
            const QFont shown = d->currentFont();
            EXPECT_EQ(shown.family(), drawnBy);
            if (c.style)
                EXPECT_EQ(shown.styleName(), QLatin1String(c.style));
            EXPECT_EQ(shown.italic(), c.italic);
            EXPECT_EQ(shown.weight(), c.bold ? QFont::Bold : QFont::Normal);
            // The dialog shows whole points: 10.5 rounds with qRound to 11.
            EXPECT_EQ(shown.pointSize(), qRound(c.pt));
        }, true));
        // ChooseBoxFont reports the OK, yet the pane keeps its font exactly. That includes the
        // uninstalled family's name and the 10.5 size, not the 11 the dialog showed.
        EXPECT_TRUE(applied);
        EXPECT_EQ(pane.font(), before);
        EXPECT_EQ(pane.font().family(), before.family());
        EXPECT_EQ(pane.font().pointSizeF(), c.pt);
        EXPECT_EQ(pane.font().italic(), c.italic);
        EXPECT_EQ(pane.font().bold(), c.bold);
    }
}
