#pragma once
// Dictation text files, the saved copy and the unsaved-changes prompt; the text commands.
#include "core/AppCtx.h"
#include "text/TextFormat.h"

#include <QDate>
#include <QString>

class QPlainTextEdit;

namespace text {

enum class AskResult { Saved, SaveDialogEmpty, Discard, Cancel };

bool hasUnsavedChanges(const AppCtx &c);

// Fills the box with the file's lines, each followed by CR LF. False (box unchanged)
// when the file cannot be read, is not an ordinary file or is far too large for a text;
// an empty name does nothing and returns true.
bool loadf(QPlainTextEdit &tx, const QString &ftn);
// Reads the file once into the pane and its saved copy and binds the pane to it, remembering
// how the file stores its text. False when it cannot be read (as loadf), everything then left
// as it was and why telling the reason. A file whose bytes would not come back the same when
// written is told of (a notice): it is never saved over. Read in the given encoding, else as
// readTextFile judges; an encoding assumed, not known, is told of in the hint line (c.tell).
bool bindTextFile(AppCtx &c, const QString &path, QString &why, std::optional<codec::Encoding> as = std::nullopt);
// Writes the pane's text to exactly this file, in the stored form of the text (txtForm): its
// encoding, and a last line that ends with CR LF unless the file read had none; as UTF-8 when
// that encoding cannot give the text back as it is. txtForm then is the form written. The old
// file stays whole until the new content is complete and flushed. False when nothing was
// written: the user has been told which file and why.
bool writeTextFile(AppCtx &c, const QString &path);
// writeTextFile to fln, ".txt" appended unless it ends so (an empty name writes nothing and
// tells nothing).
bool savf(AppCtx &c, QString fln);
// The file savf writes for a name.
QString txtName(QString fln);
// fn less the extension of its last component; a name without one comes back unchanged.
QString Ls(const QString &fn);
// The proposed text name: beside the player's source ("file://" removed); with no media open,
// "听写 <date>.txt" in the user's documents folder.
QString proposedTextName(AppCtx &c, const QDate &today = QDate::currentDate());
// Whether the bound file can take the pane's text back in its own form: its bytes decoded and
// encode back identically, and its encoding has every character of the text. When not, saving
// asks for a new name and writes UTF-8.
bool keepsItsFile(const AppCtx &c);

// The unsaved-changes prompt. Yes saves and binds the pane to the file written; a save that
// fails gives Cancel, so the text is not abandoned.
AskResult AskSave(AppCtx &c, const QString &filter);
// Before the pane's text is replaced: the prompt when the text has unsaved changes. True when
// the caller may replace it (nothing unsaved, saved, or discarded); a cancelled save dialog
// keeps it, as Cancel does.
bool offerSave(AppCtx &c, const QString &filter);

void LoadTxt(AppCtx &c);   // Ctrl+L
void Save(AppCtx &c);      // Ctrl+S
void SaveAs(AppCtx &c);

// Key events of the text pane, with the classic key codes (17 Ctrl, 65 A).
void RtbKeyDown(AppCtx &c, int keyCode);
void RtbKeyUp(AppCtx &c, int keyCode);

}  // namespace text
