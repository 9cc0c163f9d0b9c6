// The hidden file list and the folder command.
#include "media/Media.h"
#include "support/Harness.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The caption the folder command must give its dialog, compared with every title the fake dialog
// recorded.
const QString kTitle = QStringLiteral("请选择音频文件所在目录:");

// Reads the drop-down's items top to bottom, so a test can compare their order as well as their
// count.
QStringList comboItems(const QComboBox &cb)
{
    QStringList out;
    for (int i = 0; i < cb.count(); ++i)
        out << cb.itemText(i);
    return out;
}

TEST(FileList, ListsOrdinaryMediaFilesOfAnyLetterCaseInNaturalOrder)
{
    Harness h;
    // Only visible names ending in one of the six media types, in any letter case, may be listed;
    // notes.doc, the hidden file, the bare "mp3", "e.mp3.bak" and "f.rma" must be dropped.
    for (const char *n : {"unit1.mp3", "unit1.txt", "notes.doc", "unit2.WMA", ".hidden.mp3", "unit10.mp3",
                          "Unit3.Wav", "b.au", "c.RM", "d.ram", "mp3", "e.mp3.bak", "f.rma"})
        writeAll(h.path(QString::fromLatin1(n)), "x");
    // Neither a folder with a media name nor a link to a missing file may be listed.
    ASSERT_TRUE(QDir(h.dir.path()).mkdir(QStringLiteral("x.mp3")));
    ASSERT_TRUE(QFile::link(h.path("gone.wav"), h.path("dangling.mp3")));

    ASSERT_TRUE(h.File1.setPath(h.dir.path()));
    EXPECT_EQ(h.File1.path(), h.dir.path());
    // Natural order compares digits as numbers, so unit10 follows Unit3 rather than unit1, and
    // letter case does not split the run.
    EXPECT_EQ(h.File1.entries(), (QStringList{"b.au", "c.RM", "d.ram", "unit1.mp3", "unit2.WMA", "Unit3.Wav",
                                              "unit10.mp3"}));
}

TEST(FileList, FolderCommandRefillsTheListWithNothingSelected)
{
    Harness h;
    writeAll(h.path("unit2.mp3"), "x");
    writeAll(h.path("unit1.mp3"), "x");
    h.Combo1.addItem(QStringLiteral("stale.mp3"));
    h.mp.url = QStringLiteral("file:///m/playing.mp3");
    h.st.StartPos = 3.0f;

    // Each queued folder answers one folder dialog; with none queued, as for the third call below,
    // the dialog counts as cancelled.
    h.dlg.folders.push_back(h.dir.path());
    media::OpenDir(h.c);
    EXPECT_EQ(h.dlg.folderTitles, QStringList{kTitle});
    EXPECT_EQ(comboItems(h.Combo1), (QStringList{"unit1.mp3", "unit2.mp3"}));
    // Index -1 means no entry is chosen, so the refill itself picks and plays nothing.
    EXPECT_EQ(h.Combo1.currentIndex(), -1);
    EXPECT_EQ(h.Combo1.currentText(), QString());
    // Choosing a folder loads nothing and asks nothing.
    EXPECT_TRUE(h.mp.calls.isEmpty());
    EXPECT_EQ(h.st.StartPos, 3.0f);
    EXPECT_TRUE(h.dlg.questions.empty());

    // A file added later shows only when the folder is chosen again.
    writeAll(h.path("unit3.mp3"), "x");
    EXPECT_EQ(h.Combo1.count(), 2);
    h.dlg.folders.push_back(h.dir.path());
    media::OpenDir(h.c);
    EXPECT_EQ(h.Combo1.count(), 3);

    // Cancelled: both lists stay.
    media::OpenDir(h.c);
    EXPECT_EQ(h.Combo1.count(), 3);
    EXPECT_EQ(h.File1.path(), h.dir.path());
}

// The folder vanished between choosing and listing: the list keeps its folder and entries,
// and the drop-down is filled again from them.
TEST(FileList, VanishedFolderKeepsThePreviousOne)
{
    Harness h;
    writeAll(h.path("unit1.mp3"), "x");
    ASSERT_TRUE(h.File1.setPath(h.dir.path()));
    QTemporaryDir other;
    // The missing folder lives inside a second temporary folder, so it never clashes with the
    // harness's own.
    const QString gone = other.path() + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(QDir(gone).removeRecursively());

    EXPECT_FALSE(h.File1.setPath(gone));
    EXPECT_EQ(h.File1.path(), h.dir.path());

    // The stale item shows the drop-down is cleared and refilled from the list's kept entries.
    h.Combo1.addItem(QStringLiteral("stale.mp3"));
    h.dlg.folders.push_back(gone);
    media::OpenDir(h.c);
    EXPECT_EQ(h.File1.path(), h.dir.path());
    EXPECT_EQ(comboItems(h.Combo1), QStringList{"unit1.mp3"});
    EXPECT_EQ(h.Combo1.currentIndex(), -1);

    // With no folder before, the drop-down ends up empty.
    Harness fresh;
    fresh.Combo1.addItem(QStringLiteral("stale.mp3"));
    fresh.dlg.folders.push_back(gone);
    media::OpenDir(fresh.c);
    EXPECT_EQ(fresh.Combo1.count(), 0);
    EXPECT_EQ(fresh.File1.path(), QString());
}

TEST(FileList, ListsAFolderOfTenThousandFiles)
{
    Harness h;
    // Odd numbers get .mp3 and even ones .txt, so 5000 are media; u9999, the largest odd number,
    // comes last at index 4999.
    for (int i = 1; i <= 10000; ++i)
        writeAll(h.path(QStringLiteral("u%1.%2").arg(i).arg(i % 2 ? "mp3" : "txt")), QByteArray());
    h.dlg.folders.push_back(h.dir.path());
    media::OpenDir(h.c);
    ASSERT_EQ(h.Combo1.count(), 5000);
    EXPECT_EQ(h.Combo1.itemText(0), QStringLiteral("u1.mp3"));
    EXPECT_EQ(h.Combo1.itemText(1), QStringLiteral("u3.mp3"));
    EXPECT_EQ(h.Combo1.itemText(4999), QStringLiteral("u9999.mp3"));
}

}  // namespace
