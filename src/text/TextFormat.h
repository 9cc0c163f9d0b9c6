#pragma once
// The dictation text's forms: the pane's (CR LF line breaks, a lone LF kept as LF), the text
// document's, and a file's bytes. One line-break mapping serves the text files and the recovery
// copy.
#include "core/Form1State.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

class QPlainTextEdit;

namespace text {

// A dictation text this large is a mistake (a wrong file chosen); reading it would freeze
// the window and could exhaust memory.
constexpr qint64 kMaxTextBytes = qint64(256) * 1024 * 1024;

// The pane's text with CR LF line breaks (a lone LF stays a lone LF), and back.
QString paneText(const QPlainTextEdit &box);
void setPaneText(QPlainTextEdit &box, const QString &text);

// Reads a whole text file into the document's form (every line followed by a paragraph break)
// and tells how the file stores it: in the given encoding, else the one remembered for the file,
// else the one its bytes are judged to be in. False, nothing touched and why telling the reason,
// when it cannot be read, is not an ordinary file or is far too large for a text.
bool readTextFile(const QString &path, QString &docForm, TextFileForm &form, QString &why,
                  std::optional<codec::Encoding> as = std::nullopt);

// A document's raw text (QTextDocument::toRawText) in the pane's form, with a CR LF after the last
// line when finalBreak.
QString rawToPane(QStringView raw, bool finalBreak);

// The bytes of a document's raw text in the pane's form and the given encoding (its byte-order
// mark first), handed to out a piece at a time so that no copy of the whole is made. Stops and
// gives false as soon as out does.
bool encodePaneText(QStringView raw, bool finalBreak, codec::Encoding enc,
                    const std::function<bool(QByteArrayView)> &out);

}  // namespace text
