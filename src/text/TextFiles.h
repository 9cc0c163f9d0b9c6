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

// Bytes of a text file to text: the locale's encoding, or GB18030 when the bytes are not valid in it.
QString decodeText(const QByteArray &bytes);
QByteArray encodeText(const QString &text);

// Fills the box with the file's lines, each followed by CR LF. False (box unchanged)
// when the file cannot be read, is not an ordinary file or is far too large for a text;
// an empty name does nothing and returns true.
bool loadf(QPlainTextEdit &tx, const QString &ftn);
// Reads the file once into the pane and its saved copy and binds the pane to it. False when
// it cannot be read (as loadf), everything then left as it was and why telling the reason.
bool bindTextFile(AppCtx &c, const QString &path, QString &why);
// Writes the pane's text and CR LF to fln (".txt" appended unless it ends so), replacing
// the file only once the new content is complete. False when nothing was written: the user
// has been told which file and why (an empty name writes nothing and tells nothing).
bool savf(AppCtx &c, QString fln);
// fn less the extension of its last component; a name without one comes back unchanged.
QString Ls(const QString &fn);
// The proposed text name beside the player's source ("file://" removed).
QString proposedTextName(AppCtx &c);

// The unsaved-changes prompt. A save that fails gives Cancel, so the text is not abandoned.
AskResult AskSave(AppCtx &c, const QString &filter);

void LoadTxt(AppCtx &c);   // Ctrl+L
void Save(AppCtx &c);      // Ctrl+S
void SaveAs(AppCtx &c);

// Key events of the text pane, with the classic key codes (17 Ctrl, 65 A).
void RtbKeyDown(AppCtx &c, int keyCode);
void RtbKeyUp(AppCtx &c, int keyCode);

}  // namespace text
