#pragma once
// The recovery copy's file: a header naming the bound file and the body's length, then the
// pane's text in UTF-8 with the pane's line breaks.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace text {

// What a copy holds.
struct RecoveryCopy {
    QString text;        // the pane's text, line breaks as CR LF (a lone LF as LF)
    QString boundPath;   // the file the pane is bound to; empty when none
};

// Writes a copy of a document's raw text (QTextDocument::toRawText) to out a piece at a time, with
// no copy of the whole text made; false as soon as out fails.
bool writeCopy(QStringView raw, const QString &boundPath, const std::function<bool(QByteArrayView)> &out);

// A copy's bytes, and back: nullopt (why telling the reason) for bytes that are not a whole copy.
QByteArray composeCopy(const RecoveryCopy &copy);
std::optional<RecoveryCopy> parseCopy(const QByteArray &bytes, QString &why);

}  // namespace text
