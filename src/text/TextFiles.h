#pragma once
// Dictation text files, the saved copy and the unsaved-changes prompt; the text commands.
#include "core/AppCtx.h"
#include <QByteArray>
#include <QString>

class QPlainTextEdit;

namespace text {

enum class AskResult { Saved, SaveDialogEmpty, Discard, Cancel };

// The pane's text with CR LF line breaks (a lone LF stays a lone LF), and back.
QString paneText(const QPlainTextEdit &box);
void setPaneText(QPlainTextEdit &box, const QString &text);
bool hasUnsavedChanges(const AppCtx &c);

// A dictation text this large is a mistake (a wrong file chosen); reading it would freeze
// the window and could exhaust memory.
constexpr qint64 kMaxTextBytes = qint64(256) * 1024 * 1024;

// Fills the box with the file's lines, each followed by CR LF. False (box unchanged)
// when the file cannot be read, is not an ordinary file or is far too large for a text;
// an empty name does nothing and returns true.
bool loadf(QPlainTextEdit &tx, const QString &ftn);
// Reads the file once into the pane and its saved copy and binds the pane to it, remembering
// how the file stores its text. False when it cannot be read (as loadf), everything then left
// as it was and why telling the reason.
bool bindTextFile(AppCtx &c, const QString &path, QString &why);
// Writes the pane's text to exactly this file, in the stored form of the text (txtForm): its
// encoding, and a last line that ends with CR LF unless the file read had none. The old file
// stays whole until the new content is complete and flushed. False when nothing was written:
// the user has been told which file and why.
bool writeTextFile(AppCtx &c, const QString &path);
// writeTextFile to fln, ".txt" appended unless it ends so (an empty name writes nothing and
// tells nothing).
bool savf(AppCtx &c, QString fln);
// The file savf writes for a name.
QString txtName(QString fln);
// fn less the extension of its last component; a name without one comes back unchanged.
QString Ls(const QString &fn);
// The proposed text name beside the player's source ("file://" removed).
QString proposedTextName(AppCtx &c);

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
