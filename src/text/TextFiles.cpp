#include "text/TextFiles.h"

#include "codec/FileNames.h"
#include "core/CommonDialog.h"
#include "core/Dialogs.h"
#include "player/Player.h"
#include "text/EncodingChoice.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringTokenizer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

namespace text {

namespace {

void fillBox(QPlainTextEdit &box, const QString &docForm)
{
    box.setPlainText(docForm);
}

// The saved copy takes the pane's text exactly; the raw text keeps both kinds of break.
void copyPane(const QPlainTextEdit &from, QPlainTextEdit &to)
{
    to.setPlainText(from.document()->toRawText());
}

bool isOrdinaryFile(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && !fi.isHidden();
}

}  // namespace

bool hasUnsavedChanges(const AppCtx &c)
{
    // paneText maps the raw text one to one, so the raw texts compare the same way.
    const QTextDocument *a = c.Rtb.document();
    const QTextDocument *b = c.rtb2.document();
    if (a->characterCount() != b->characterCount())
        return true;
    return a->toRawText() != b->toRawText();
}

bool loadf(QPlainTextEdit &tx, const QString &ftn)
{
    if (ftn.isEmpty())
        return true;
    QString docForm, why;
    TextFileForm form;
    if (!readTextFile(ftn, docForm, form, why))
        return false;
    fillBox(tx, docForm);
    return true;
}

bool bindTextFile(AppCtx &c, const QString &path, QString &why, std::optional<codec::Encoding> as)
{
    // Read before binding: a file that cannot be read leaves everything as it was.
    QString docForm;
    TextFileForm form;
    if (!readTextFile(path, docForm, form, why, as))
        return false;
    c.st.HasTxt = true;
    c.st.TxtPath = path;
    c.st.txtForm = form;
    fillBox(c.Rtb, docForm);
    fillBox(c.rtb2, docForm);
    if (!form.roundTrips)
        c.dlg.notice(QStringLiteral("%1 中有按 %2 无法原样写回的字节。为免损坏，保存时不会覆盖此文件，而会请你另选文件名，存为 UTF-8。")
                         .arg(QDir::toNativeSeparators(path), codec::name(form.encoding)));
    else if (c.tell && !form.sure)
        c.tell(assumedEncodingHint(form));
    return true;
}

bool writeTextFile(AppCtx &c, const QString &path)
{
    const QFileInfo fi(path);
    QString why;
    if (fi.isDir())
        why = QStringLiteral("这是一个文件夹");
    else if (fi.exists() && !fi.isFile())
        // A device, a pipe: a text is no save there, and the atomic replace would put a
        // file in the device's place.
        why = QStringLiteral("不是普通文件");
    if (!why.isNull()) {
        c.dlg.error(QStringLiteral("无法保存文件 %1：%2").arg(path, why));
        return false;
    }

    // The file keeps the form it was read in: a load then a save without an edit writes the
    // very bytes that were read. A text of our own gets a final line break. A text its file's
    // encoding cannot hold is written as UTF-8.
    TextFileForm form = c.st.txtForm;
    if (!keepsItsFile(c))
        form = TextFileForm{};
    const QString raw = c.Rtb.document()->toRawText();
    const bool endsWithBreak = raw.endsWith(QChar(0x2029));
    const QStringView body = form.finalBreak || !endsWithBreak ? QStringView(raw) : QStringView(raw).chopped(1);

    // The old file stays whole until the new one is complete. A write can fail as late as the
    // flush of its last buffered bytes (a full disk), and commit alone would not notice that.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        why = f.errorString();
    } else if (!encodePaneText(body, form.finalBreak && !endsWithBreak, form.encoding,
                               [&f](QByteArrayView b) { return f.write(b.data(), b.size()) == b.size(); })
               || !f.flush()) {
        why = f.errorString();
        f.cancelWriting();
    } else if (!f.commit()) {
        why = f.errorString();
    }
    if (why.isNull()) {
        c.st.txtForm = form;
        return true;
    }
    c.dlg.error(QStringLiteral("无法保存文件 %1：%2").arg(path, why));
    return false;
}

bool savf(AppCtx &c, QString fln)
{
    if (fln.isEmpty())
        return false;
    return writeTextFile(c, txtName(fln));
}

QString txtName(QString fln)
{
    if (fln.right(4).compare(QLatin1String(".txt"), Qt::CaseInsensitive) != 0)
        fln += QLatin1String(".txt");
    return fln;
}

QString Ls(const QString &fn)
{
    const qsizetype dot = codec::extensionDot(fn);
    return dot < 0 ? fn : fn.left(dot);
}

QString proposedTextName(AppCtx &c, const QDate &today)
{
    QString src = c.Mp.URL().value_or(QString());
    const QLatin1String prefix("file://");
    if (src.startsWith(prefix, Qt::CaseInsensitive))
        src.remove(0, prefix.size());
    if (!src.isEmpty())
        return Ls(src) + QLatin1String(".txt");
    // A dictation of its own: in the documents folder, under a name that says what it is.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder + QStringLiteral("/听写 ") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

bool keepsItsFile(const AppCtx &c)
{
    if (!c.st.txtForm.roundTrips)
        return false;
    if (codec::holdsEverything(c.st.txtForm.encoding))
        return true;
    // Block by block, no copy of the whole text; a lone LF (U+2028 in a block) is written as LF.
    for (QTextBlock b = c.Rtb.document()->begin(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        for (const QStringView piece : QStringTokenizer(line, QChar(0x2028)))
            if (!codec::encodable(piece, c.st.txtForm.encoding))
                return false;
    }
    return true;
}

namespace {

// After a write: the pane is bound to the file written, and its text is the saved copy.
void markSaved(AppCtx &c, const QString &written)
{
    copyPane(c.Rtb, c.rtb2);
    c.st.HasTxt = true;
    c.st.TxtPath = written;
    if (c.textSaved)
        c.textSaved(written);
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.absoluteFilePath() == fb.absoluteFilePath()
           || (fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath());
}

// The save dialog with a proposed name until a name is confirmed: gives the file that will be
// written, as typed, having asked before an ordinary file is replaced (No shows the dialog
// again); nullopt when the dialog is cancelled or gives no name. The bound file is refused while
// it cannot keep the text (keepsItsFile).
std::optional<QString> chooseSaveTarget(AppCtx &c, const QString &filter, bool cancelError, const QString &proposed)
{
    for (;;) {
        c.Cd.Filter = filter;
        c.Cd.FileName = proposed;
        if (cancelError)
            c.Cd.CancelError = true;
        if (!c.Cd.ShowSave() || c.Cd.FileName.isEmpty())
            return std::nullopt;
        const QString target = c.Cd.FileName;
        if (c.st.HasTxt && sameFile(target, c.st.TxtPath) && !keepsItsFile(c)) {
            c.dlg.error(QStringLiteral("不能覆盖 %1：它的编码无法原样写回。请另选一个文件名。")
                            .arg(QDir::toNativeSeparators(target)));
            continue;
        }
        if (!isOrdinaryFile(target)
            || c.dlg.question(QStringLiteral("文件已存在，是否覆盖?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            return target;
    }
}

// Writes the text to its bound file, or, when that file cannot keep it, asks for a new name
// beside it and writes UTF-8 there: the old file is never spoiled. nullopt when nothing was
// written (dialog cancelled, write failed); else the file written.
std::optional<QString> saveBound(AppCtx &c, const QString &filter)
{
    const QString bound = c.st.TxtPath;
    if (keepsItsFile(c))
        return writeTextFile(c, bound) ? std::optional(bound) : std::nullopt;
    const auto target = chooseSaveTarget(c, filter, false, Ls(bound) + QStringLiteral(" (UTF-8).txt"));
    if (!target || !writeTextFile(c, *target))
        return std::nullopt;
    return target;
}

}  // namespace

AskResult AskSave(AppCtx &c, const QString &filter)
{
    const MsgAnswer a = c.dlg.question(QStringLiteral("是否保存更改？"), MsgButtons::YesNoCancel);
    if (a == MsgAnswer::Cancel)
        return AskResult::Cancel;
    if (a == MsgAnswer::No)
        return AskResult::Discard;
    // A save that failed leaves the text unsaved: the caller must not abandon it.
    if (c.st.HasTxt) {
        const auto written = saveBound(c, filter);
        if (!written)
            return AskResult::Cancel;
        markSaved(c, *written);
        return AskResult::Saved;
    }
    const auto target = chooseSaveTarget(c, filter, false, proposedTextName(c));
    if (!target)
        return AskResult::SaveDialogEmpty;
    if (!writeTextFile(c, *target))
        return AskResult::Cancel;
    markSaved(c, *target);
    return AskResult::Saved;
}

bool offerSave(AppCtx &c, const QString &filter)
{
    if (!hasUnsavedChanges(c))
        return true;
    const AskResult r = AskSave(c, filter);
    return r == AskResult::Saved || r == AskResult::Discard;
}

void LoadTxt(AppCtx &c)
{
    if (!offerSave(c, QStringLiteral("Txt文本|*.txt")))
        return;
    c.Cd.FileName.clear();
    c.Cd.Filter = QStringLiteral("支持的文本类型(*.txt)|*.txt");
    if (!c.Cd.ShowOpen() || c.Cd.FileName.isEmpty())
        return;
    const QString name = c.Cd.FileName;
    QString why;
    if (!bindTextFile(c, name, why))
        c.dlg.error(QStringLiteral("无法读取文件 %1：%2").arg(name, why));
}

void Save(AppCtx &c)
{
    // Enabled only while bound; a stale shortcut right after the binding went must not
    // write the file of an earlier text.
    if (!c.st.HasTxt || c.st.TxtPath.isEmpty())
        return;
    if (const auto written = saveBound(c, QStringLiteral("*.txt")))
        markSaved(c, *written);
}

void SaveAs(AppCtx &c)
{
    const auto target = chooseSaveTarget(c, QStringLiteral("*.txt"), true, proposedTextName(c));
    if (target && writeTextFile(c, *target))
        markSaved(c, *target);
}

void RtbKeyDown(AppCtx &c, int keyCode)
{
    if (keyCode == 17)
        c.st.CtrlDown = true;
    if (keyCode == 65 && c.st.CtrlDown) {
        QTextCursor cur(c.Rtb.document());
        cur.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.Rtb.setTextCursor(cur);
    }
}

void RtbKeyUp(AppCtx &c, int)
{
    c.st.CtrlDown = false;
}

}  // namespace text
