// The unsaved-changes prompt, Load text, Save, Save as and the select-all key.
#include "core/CommonDialog.h"
#include "support/Harness.h"
#include "text/TextFiles.h"
#include "TextTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using text::AskResult;
using text::paneText;
using text::setPaneText;

namespace {

// The tests compare this prompt text exactly, so its punctuation must match character for
// character. It ends in a full-width question mark, while kOverwrite below ends in an ASCII one.
const QString kAsk = QStringLiteral("是否保存更改？");
const QString kOverwrite = QStringLiteral("文件已存在，是否覆盖?");

// Typed text that differs from the saved copy.
void typed(Harness &h, const QString &pane, const QString &saved = QString())
{
    // The pane and the saved copy are set separately, and the text counts as unsaved when they
    // differ. With the default empty saved copy, any non-empty pane counts as unsaved.
    setPaneText(h.Rtb, pane);
    setPaneText(h.rtb2, saved);
}

QStringList filesIn(const QString &dir)
{
    // Directories are left out of the listing, so a folder the test made (such as a "lesson.txt"
    // folder used to force a failed write) never shows. Hidden files are included, so an
    // unexpected dot-file written beside the target would fail the comparisons.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// ---- AskSave ---------------------------------------------------------------------------

TEST(AskSave, CancelAndNoWriteNothing)
{
    struct Case { MsgAnswer answer; AskResult result; };
    // Cancel maps to AskResult::Cancel and No maps to Discard. In both cases the prompt is shown
    // exactly once, with no file dialog and nothing written.
    for (const Case k : {Case{MsgAnswer::Cancel, AskResult::Cancel}, Case{MsgAnswer::No, AskResult::Discard}}) {
        Harness h;
        typed(h, "typed");
        h.dlg.answers = {k.answer};
        EXPECT_EQ(text::AskSave(h.c, "*.txt"), k.result);
        ASSERT_EQ(h.dlg.questions.size(), 1u);
        EXPECT_EQ(h.dlg.questions[0].text, kAsk);
        EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_TRUE(h.dlg.fileAsks.empty());
        EXPECT_TRUE(filesIn(h.dir.path()).isEmpty());
    }
}

// Yes with a bound file writes that very file, whatever its name, and the pane counts as saved.
TEST(AskSave, YesWithBoundFileWritesTxtPath)
{
    // The bound names cover an upper-case extension, no extension and a dotted non-.txt name. The
    // saving code must write TxtPath as it stands and never add or normalise an extension.
    for (const char *bound : {"lesson.txt", "lesson.TXT", "lesson", "unit1.notes"}) {
        Harness h;
        typed(h, "new text", "old text");
        h.st.HasTxt = true;
        h.st.TxtPath = h.path(bound);
        h.dlg.answers = {MsgAnswer::Yes};
        EXPECT_EQ(text::AskSave(h.c, "*.txt"), AskResult::Saved) << bound;
        EXPECT_EQ(filesIn(h.dir.path()), QStringList{bound}) << bound;
        // The written file gains a trailing CRLF that the pane text "new text" did not have.
        EXPECT_EQ(readAll(h.path(bound)), QByteArray("new text\r\n")) << bound;
        EXPECT_TRUE(h.dlg.fileAsks.empty());
        EXPECT_EQ(h.st.TxtPath, h.path(bound));
        EXPECT_FALSE(text::hasUnsavedChanges(h.c)) << bound;
    }
}

// Yes without a bound file: the save dialog, with each caller's filter form. A name chosen
// binds the pane to the file written; a cancelled dialog leaves everything unsaved.
TEST(AskSave, YesWithoutBoundFileAsksForAName)
{
    struct Case {
        const char *what;
        QString filter;
        // An empty string stands for a dialog that returns an empty name, which the saving code
        // must treat like a cancel.
        std::optional<QString> answer;   // relative to the temp dir; nullopt cancels
        AskResult result;
        const char *written;             // nullptr: nothing
    };
    const Case cases[] = {
        {"open audio, cancelled", "*.txt", std::nullopt, AskResult::SaveDialogEmpty, nullptr},
        {"file list, cancelled", "Txt文本|*.txt", std::nullopt, AskResult::SaveDialogEmpty, nullptr},
        {"empty name returned", "*.txt", QString(), AskResult::SaveDialogEmpty, nullptr},
        {"name chosen", "Txt文本|*.txt", QString("mine.txt"), AskResult::Saved, "mine.txt"},
        {"name without .txt, written as typed", "*.txt", QString("mine"), AskResult::Saved, "mine"},
    };
    for (const Case &k : cases) {
        Harness h;
        typed(h, "typed");
        // The media URL is what the dialog's proposal is built from: "unit1.mp3" becomes
        // "unit1.txt" in the same folder (checked at 494).
        h.mp.url = "file://" + h.path("unit1.mp3");
        h.dlg.answers = {MsgAnswer::Yes};
        // There are three cases here. nullopt stays nullopt (the dialog is cancelled), an empty
        // answer stays an empty QString, and anything else becomes an absolute path inside the
        // temporary folder.
        h.dlg.files = {k.answer ? std::optional<QString>(k.answer->isEmpty() ? QString() : h.path(*k.answer))
                                : std::nullopt};
        EXPECT_EQ(text::AskSave(h.c, k.filter), k.result) << k.what;
        ASSERT_EQ(h.dlg.fileAsks.size(), 1u) << k.what;
        EXPECT_TRUE(h.dlg.fileAsks[0].save) << k.what;
        // The dialog receives the Qt form of the filter, while Cd.Filter (495) keeps the caller's
        // own form. This holds for both the bare "*.txt" form and the "label|pattern" form.
        EXPECT_EQ(h.dlg.fileAsks[0].filter, qtFileFilter(k.filter)) << k.what;
        EXPECT_EQ(h.dlg.fileAsks[0].fileName, h.path("unit1.txt")) << k.what;
        EXPECT_EQ(h.Cd.Filter, k.filter) << k.what;
        if (!k.answer)   // a cancelled dialog keeps the proposal
            EXPECT_EQ(h.Cd.FileName, h.path("unit1.txt")) << k.what;
        else if (!k.answer->isEmpty())
            EXPECT_EQ(h.Cd.FileName, h.path(*k.answer)) << k.what;
        EXPECT_EQ(filesIn(h.dir.path()), k.written ? QStringList{k.written} : QStringList{}) << k.what;
        // The pane is bound only when a file was actually written. A cancelled or empty answer
        // leaves HasTxt false and the text unsaved (504).
        EXPECT_EQ(h.st.HasTxt, k.written != nullptr) << k.what;
        if (k.written)
            EXPECT_EQ(h.st.TxtPath, h.path(k.written)) << k.what;
        EXPECT_EQ(text::hasUnsavedChanges(h.c), k.written == nullptr) << k.what;
    }
}

// The prompt's save dialog replaces no file without the question; No shows the dialog again.
TEST(AskSave, SaveDialogAsksBeforeReplacingAFile)
{
    Harness h;
    writeAll(h.path("unit1.txt"), "the lesson\r\n");
    typed(h, "my dictation");
    h.mp.url = "file://" + h.path("unit1.mp3");
    // The two answers are consumed in order. Yes answers the unsaved-changes prompt, and No
    // answers the overwrite question for the existing unit1.txt. The second queued file name,
    // mine.txt, then serves the dialog that is shown again.
    h.dlg.answers = {MsgAnswer::Yes, MsgAnswer::No};
    h.dlg.files = {h.path("unit1.txt"), h.path("mine.txt")};
    EXPECT_EQ(text::AskSave(h.c, "*.txt"), AskResult::Saved);
    ASSERT_EQ(h.dlg.questions.size(), 2u);
    EXPECT_EQ(h.dlg.questions[1].text, kOverwrite);
    EXPECT_EQ(h.dlg.fileAsks.size(), 2u);
    // The refused file must keep its old contents, since No to the overwrite question means
    // nothing may be written there.
    EXPECT_EQ(readAll(h.path("unit1.txt")), QByteArray("the lesson\r\n"));
    EXPECT_EQ(readAll(h.path("mine.txt")), QByteArray("my dictation\r\n"));
    EXPECT_EQ(h.st.TxtPath, h.path("mine.txt"));
}

// A save that fails must not let the caller abandon the text.
TEST(AskSave, FailedSaveCountsAsCancel)
{
    for (bool bound : {true, false}) {
        Harness h;
        // A folder named like the target makes the write fail. When the pane is bound it is
        // written directly; when unbound, the dialog picks that same name. Either way the result
        // must be Cancel, so callers such as loading or opening media do not throw the text away.
        QDir(h.dir.path()).mkdir("lesson.txt");
        typed(h, "typed");
        h.st.HasTxt = bound;
        h.st.TxtPath = h.path("lesson.txt");
        h.dlg.answers = {MsgAnswer::Yes};
        h.dlg.files = {h.path("lesson.txt")};
        EXPECT_EQ(text::AskSave(h.c, "*.txt"), AskResult::Cancel) << bound;
        ASSERT_EQ(h.dlg.errors.size(), 1) << bound;
        EXPECT_TRUE(h.dlg.errors[0].contains(h.path("lesson.txt"))) << bound;
    }
}

// ---- Load text -------------------------------------------------------------------------

TEST(LoadTxt, BindsThePaneToTheChosenFile)
{
    Harness h;
    writeAll(h.path("lesson.txt"), "line one\r\nline two");
    // Pane and saved copy are equal, so no unsaved-changes prompt may appear before the file
    // dialog.
    typed(h, "same", "same");
    // The open dialog must start with an empty name rather than whatever Cd.FileName held before
    // (556).
    h.Cd.FileName = "left over";
    h.dlg.files = {h.path("lesson.txt")};
    text::LoadTxt(h.c);

    ASSERT_EQ(h.dlg.fileAsks.size(), 1u);
    EXPECT_FALSE(h.dlg.fileAsks[0].save);
    EXPECT_EQ(h.dlg.fileAsks[0].fileName, QString());
    EXPECT_EQ(h.dlg.fileAsks[0].filter, qtFileFilter("支持的文本类型(*.txt)|*.txt"));
    EXPECT_TRUE(h.dlg.questions.empty());   // nothing unsaved: nothing to ask
    // Loading adds a final CRLF when the file lacks one: "line one\r\nline two" becomes "...line
    // two\r\n". The same text goes into both the pane and the saved copy.
    EXPECT_EQ(paneText(h.Rtb), "line one\r\nline two\r\n");
    EXPECT_EQ(paneText(h.rtb2), "line one\r\nline two\r\n");
    EXPECT_TRUE(h.st.HasTxt);
    EXPECT_EQ(h.st.TxtPath, h.path("lesson.txt"));
    EXPECT_FALSE(text::hasUnsavedChanges(h.c));
}

// Cancelled, or a file that cannot be read: pane, saved copy and binding stay as they were.
TEST(LoadTxt, NothingChangesWhenNoFileIsRead)
{
    struct Case { const char *what; std::optional<QString> chosen; bool told; };
    const Case cases[] = {
        {"cancelled", std::nullopt, false},
        {"missing file", QString("missing.txt"), true},
        {"a folder", QString("folder.txt"), true},
    };
    for (const Case &k : cases) {
        Harness h;
        QDir(h.dir.path()).mkdir("folder.txt");
        typed(h, "typed", "saved");
        h.st.HasTxt = true;
        h.st.TxtPath = h.path("bound.txt");
        // The pane differs from its saved copy, so loading first asks the unsaved-changes
        // question. No discards the text and lets the open dialog follow.
        h.dlg.answers = {MsgAnswer::No};   // the prompt: discard, then the dialog
        h.dlg.files = {k.chosen ? std::optional<QString>(h.path(*k.chosen)) : std::nullopt};
        text::LoadTxt(h.c);
        EXPECT_EQ(paneText(h.Rtb), "typed") << k.what;
        EXPECT_EQ(paneText(h.rtb2), "saved") << k.what;
        EXPECT_TRUE(h.st.HasTxt) << k.what;
        EXPECT_EQ(h.st.TxtPath, h.path("bound.txt")) << k.what;
        // Only a chosen file that cannot be read produces an error. A cancelled dialog stays
        // silent.
        ASSERT_EQ(h.dlg.errors.size(), k.told ? 1 : 0) << k.what;
        if (k.told) {
            EXPECT_TRUE(h.dlg.errors[0].startsWith("无法读取文件 ")) << k.what;
            EXPECT_TRUE(h.dlg.errors[0].contains(h.path(*k.chosen))) << k.what;
        }
    }
}

// ---- Save ------------------------------------------------------------------------------

// Save writes the bound file itself, whatever its name; an unbound pane writes nothing.
TEST(Save, WritesTheBoundFile)
{
    for (const char *bound : {"lesson.txt", "lesson.TXT", "notes", "unit1.notes.txt"}) {
        Harness h;
        typed(h, "dictation", "old");
        h.st.HasTxt = true;
        h.st.TxtPath = h.path(bound);
        text::Save(h.c);
        EXPECT_EQ(filesIn(h.dir.path()), QStringList{bound}) << bound;
        EXPECT_EQ(readAll(h.path(bound)), QByteArray("dictation\r\n")) << bound;
        // The saved copy takes the pane text without the CRLF that writing appended to the file.
        // This is why the pane and the saved copy compare equal afterwards.
        EXPECT_EQ(paneText(h.rtb2), "dictation") << bound;
        EXPECT_FALSE(text::hasUnsavedChanges(h.c)) << bound;
    }
    // Unbound, with the path of an earlier binding kept: that file is not touched.
    Harness h;
    writeAll(h.path("earlier.txt"), "earlier\r\n");
    typed(h, "new", "");
    // Only TxtPath is set while HasTxt stays unset, so Save must look at HasTxt and not at whether
    // a path is present.
    h.st.TxtPath = h.path("earlier.txt");
    text::Save(h.c);
    EXPECT_EQ(readAll(h.path("earlier.txt")), QByteArray("earlier\r\n"));
    EXPECT_TRUE(text::hasUnsavedChanges(h.c));
}

// Save as binds the pane to the file it wrote, and Save then writes that same file; a text
// loaded from a file is saved back to it, letter case and all.
TEST(Save, WritesTheFileSaveAsOrLoadWrote)
{
    struct Case { const char *what; const char *loaded; const char *chosen; const char *written; };
    const Case cases[] = {
        // A name is written as typed, dotted or not.
        {"Save as notes", nullptr, "notes", "notes"},
        {"Save as unit1.notes", nullptr, "unit1.notes", "unit1.notes"},
        {"Save as mine.TXT", nullptr, "mine.TXT", "mine.TXT"},
        {"lesson.TXT loaded", "lesson.TXT", nullptr, "lesson.TXT"},
    };
    for (const Case &k : cases) {
        Harness h;
        // The lesson's own transcript beside them must never be touched.
        const QByteArray lesson = "the lesson\r\n";
        writeAll(h.path("unit1.txt"), lesson);
        writeAll(h.path("lesson.txt"), lesson);
        if (k.loaded) {
            // Nothing is typed before loading, so LoadTxt asks no unsaved-changes question and
            // needs no queued answer.
            writeAll(h.path(k.loaded), "loaded\r\n");
            h.dlg.files = {h.path(k.loaded)};
            text::LoadTxt(h.c);
        } else {
            typed(h, "first");
            h.dlg.files = {h.path(k.chosen)};
            text::SaveAs(h.c);
            EXPECT_EQ(readAll(h.path(k.written)), QByteArray("first\r\n")) << k.what;
        }
        EXPECT_EQ(h.st.TxtPath, h.path(k.written)) << k.what;

        setPaneText(h.Rtb, "second");
        text::Save(h.c);
        EXPECT_EQ(readAll(h.path(k.written)), QByteArray("second\r\n")) << k.what;
        EXPECT_EQ(readAll(h.path("unit1.txt")), lesson) << k.what;
        // This guard applies only when a case writes "lesson.txt" itself; every other case must
        // leave that transcript untouched.
        if (QString(k.written) != "lesson.txt")
            EXPECT_EQ(readAll(h.path("lesson.txt")), lesson) << k.what;
        // The prompt writes the same file.
        setPaneText(h.Rtb, "third");
        h.dlg.answers = {MsgAnswer::Yes};
        // With the pane bound, the prompt's Yes writes the bound file directly and opens no
        // dialog, which is why no file name is queued.
        EXPECT_EQ(text::AskSave(h.c, "*.txt"), AskResult::Saved) << k.what;
        EXPECT_EQ(readAll(h.path(k.written)), QByteArray("third\r\n")) << k.what;
        EXPECT_EQ(readAll(h.path("unit1.txt")), lesson) << k.what;
        // No other file was made on the way ("notes" beside "notes.txt").
        QStringList want{"lesson.txt", "unit1.txt", k.written};
        // Duplicates are removed in case a written name equals one of the two transcripts, so the
        // expected listing still has each file once.
        want.removeDuplicates();
        want.sort();
        EXPECT_EQ(filesIn(h.dir.path()), want) << k.what;
    }
}

TEST(Save, FailedWriteKeepsTheTextUnsaved)
{
    Harness h;
    // A folder at the bound path makes the write fail. The saved copy must stay "old" so the text
    // still counts as unsaved.
    QDir(h.dir.path()).mkdir("lesson.txt");
    typed(h, "dictation", "old");
    h.st.HasTxt = true;
    h.st.TxtPath = h.path("lesson.txt");
    text::Save(h.c);
    EXPECT_EQ(h.dlg.errors.size(), 1);
    EXPECT_EQ(paneText(h.rtb2), "old");
    EXPECT_TRUE(text::hasUnsavedChanges(h.c));
}

// ---- Save as ---------------------------------------------------------------------------

TEST(SaveAs, ProposesTheMediaNameAndBindsTheChosenFile)
{
    Harness h;
    typed(h, "a\r\nb\nc", "old");
    h.mp.url = "file://" + h.path("unit1.mp3");
    h.dlg.files = {h.path("mine.txt")};
    text::SaveAs(h.c);

    ASSERT_EQ(h.dlg.fileAsks.size(), 1u);
    EXPECT_TRUE(h.dlg.fileAsks[0].save);
    EXPECT_EQ(h.dlg.fileAsks[0].filter, qtFileFilter("*.txt"));
    EXPECT_EQ(h.dlg.fileAsks[0].fileName, h.path("unit1.txt"));
    // CancelError is set on the dialog settings before it is shown.
    EXPECT_TRUE(h.Cd.CancelError);
    // Save as writes whatever the pane holds without asking about unsaved changes first.
    EXPECT_TRUE(h.dlg.questions.empty());
    // The lone LF inside the pane text is kept as it is, and a CRLF is appended only at the end:
    // "a\r\nb\nc" becomes "a\r\nb\nc\r\n".
    EXPECT_EQ(readAll(h.path("mine.txt")), QByteArray("a\r\nb\nc\r\n"));
    EXPECT_TRUE(h.st.HasTxt);
    EXPECT_EQ(h.st.TxtPath, h.path("mine.txt"));
    EXPECT_FALSE(text::hasUnsavedChanges(h.c));
}

TEST(SaveAs, WithNoMediaProposesADatedNameAndCancelChangesNothing)
{
    Harness h;
    typed(h, "typed", "saved");
    h.st.TxtPath = "earlier";
    // No media URL and no queued name are set. The proposal therefore comes from proposedTextName,
    // and the dialog ends without a chosen file.
    text::SaveAs(h.c);
    ASSERT_EQ(h.dlg.fileAsks.size(), 1u);
    EXPECT_EQ(h.dlg.fileAsks[0].fileName, text::proposedTextName(h.c));
    EXPECT_TRUE(h.dlg.fileAsks[0].fileName.endsWith(
        QStringLiteral("/听写 ") + QDate::currentDate().toString("yyyy-MM-dd") + ".txt"));
    EXPECT_FALSE(h.st.HasTxt);
    // A cancelled Save as keeps the binding flag, the previous TxtPath and the saved copy exactly
    // as they were.
    EXPECT_EQ(h.st.TxtPath, "earlier");
    EXPECT_EQ(paneText(h.rtb2), "saved");
    EXPECT_TRUE(filesIn(h.dir.path()).isEmpty());
}

// No to the overwrite question shows the dialog again with the proposal, not the name
// just chosen; Yes then replaces the file.
TEST(SaveAs, OverwriteNoAsksAgainYesReplaces)
{
    Harness h;
    writeAll(h.path("taken.txt"), "old content\r\n");
    typed(h, "new content");
    h.mp.url = "file://" + h.path("unit1.mp3");
    h.dlg.files = {h.path("taken.txt"), h.path("taken.txt")};
    // No refuses the first overwrite question and Yes accepts the second. Both dialogs return
    // "taken.txt".
    h.dlg.answers = {MsgAnswer::No, MsgAnswer::Yes};
    text::SaveAs(h.c);

    ASSERT_EQ(h.dlg.fileAsks.size(), 2u);
    // The dialog shown again proposes the media-based name (unit1.txt), not the "taken.txt" just
    // refused.
    EXPECT_EQ(h.dlg.fileAsks[1].fileName, h.path("unit1.txt"));
    EXPECT_EQ(h.dlg.fileAsks[1].filter, qtFileFilter("*.txt"));
    ASSERT_EQ(h.dlg.questions.size(), 2u);
    EXPECT_EQ(h.dlg.questions[0].text, kOverwrite);
    EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(readAll(h.path("taken.txt")), QByteArray("new content\r\n"));
    EXPECT_EQ(h.st.TxtPath, h.path("taken.txt"));
}

TEST(SaveAs, OverwriteNoThenCancelKeepsTheOldFile)
{
    Harness h;
    writeAll(h.path("taken.txt"), "old content\r\n");
    typed(h, "new content");
    // Only one name is queued, so the dialog shown again after No has none to return. The old file
    // must then survive and the pane stay unbound.
    h.dlg.files = {h.path("taken.txt")};
    h.dlg.answers = {MsgAnswer::No};
    text::SaveAs(h.c);
    EXPECT_EQ(h.dlg.fileAsks.size(), 2u);
    EXPECT_EQ(readAll(h.path("taken.txt")), QByteArray("old content\r\n"));
    EXPECT_FALSE(h.st.HasTxt);
}

// Only an ordinary file that would be replaced is asked about.
TEST(SaveAs, OverwriteQuestionOnlyForOrdinaryFiles)
{
    struct Case { const char *what; const char *existing; bool isDir; const char *chosen; bool asked; };
    const Case cases[] = {
        {"same name exists", "x.txt", false, "x.txt", true},
        {"only the name with .txt exists", "notes.txt", false, "notes", false},
        {"the name without .txt exists", "notes", false, "notes", true},
        {"hidden file", ".x.txt", false, ".x.txt", false},
    };
    for (const Case &k : cases) {
        Harness h;
        writeAll(h.path(k.existing), "old\r\n");
        typed(h, "new");
        h.dlg.files = {h.path(k.chosen)};
        h.dlg.answers = {MsgAnswer::Yes};
        text::SaveAs(h.c);
        EXPECT_EQ(h.dlg.questions.size(), k.asked ? 1u : 0u) << k.what;
        EXPECT_TRUE(h.st.HasTxt) << k.what;
    }
}

TEST(SaveAs, FailedWriteChangesNothing)
{
    Harness h;
    QDir(h.dir.path()).mkdir("folder.txt");
    typed(h, "typed", "saved");
    h.st.TxtPath = "earlier";
    h.dlg.files = {h.path("folder.txt")};
    text::SaveAs(h.c);
    // A folder under the chosen name gets no overwrite question. The write then fails with one
    // error and changes neither the binding nor the saved copy.
    EXPECT_TRUE(h.dlg.questions.empty());   // a folder is not a file to overwrite
    EXPECT_EQ(h.dlg.errors.size(), 1);
    EXPECT_FALSE(h.st.HasTxt);
    EXPECT_EQ(h.st.TxtPath, "earlier");
    EXPECT_EQ(paneText(h.rtb2), "saved");
}

// ---- Select-all key --------------------------------------------------------------------

TEST(SelectAll, CtrlThenASelectsTheWholeText)
{
    struct Key { bool down; int code; };
    struct Case { const char *what; std::vector<Key> keys; bool selectsAll; };
    const Case cases[] = {
        {"Ctrl down, A down", {{true, 17}, {true, 65}}, true},
        {"Ctrl, Shift, A", {{true, 17}, {true, 16}, {true, 65}}, true},
        {"Ctrl down, Ctrl up, A", {{true, 17}, {false, 17}, {true, 65}}, false},
        {"other key up while Ctrl held", {{true, 17}, {true, 66}, {false, 66}, {true, 65}}, false},
        {"... then Ctrl down again", {{true, 17}, {true, 66}, {false, 66}, {true, 17}, {true, 65}}, true},
        {"A alone", {{true, 65}}, false},
        {"A, then Ctrl", {{true, 65}, {true, 17}}, false},
    };
    for (const Case &k : cases) {
        Harness h;
        setPaneText(h.Rtb, "ab\r\ncd\nef");
        QTextCursor cur = h.Rtb.textCursor();
        // A caret at position 2 with no selection is the state that the non-selecting cases must
        // leave unchanged (824–825).
        cur.setPosition(2);
        h.Rtb.setTextCursor(cur);
        for (const Key &key : k.keys)
            key.down ? text::RtbKeyDown(h.c, key.code) : text::RtbKeyUp(h.c, key.code);
        const QTextCursor after = h.Rtb.textCursor();
        if (k.selectsAll) {
            EXPECT_EQ(after.selectionStart(), 0) << k.what;
            // characterCount() includes the document's final paragraph separator, so the last
            // selectable position is one less. With "ab\r\ncd\nef" the selection must reach the
            // end of "ef".
            EXPECT_EQ(after.selectionEnd(), h.Rtb.document()->characterCount() - 1) << k.what;
            // selectedText() and toRawText() both keep Qt's paragraph separators, so comparing
            // them checks that the whole raw text is selected.
            EXPECT_EQ(after.selectedText(), h.Rtb.document()->toRawText()) << k.what;
        } else {
            EXPECT_FALSE(after.hasSelection()) << k.what;
            EXPECT_EQ(after.position(), 2) << k.what;
        }
    }
}

TEST(SelectAll, EmptyPaneSelectsNothingAtZero)
{
    Harness h;
    // Ctrl then A on an empty pane must still work, giving a selection from 0 to 0.
    text::RtbKeyDown(h.c, 17);
    text::RtbKeyDown(h.c, 65);
    EXPECT_EQ(h.Rtb.textCursor().selectionStart(), 0);
    EXPECT_EQ(h.Rtb.textCursor().selectionEnd(), 0);
    EXPECT_TRUE(h.st.CtrlDown);
    // The A key-up clears CtrlDown even though Ctrl itself was never released, matching the
    // other-key-up rule above.
    text::RtbKeyUp(h.c, 65);
    EXPECT_FALSE(h.st.CtrlDown);
}
