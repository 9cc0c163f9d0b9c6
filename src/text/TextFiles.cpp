#include "text/TextFiles.h"

#include "core/CommonDialog.h"
#include "core/Dialogs.h"
#include "player/Player.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

namespace text {

namespace {

// The pane keeps each CR LF line break as a paragraph and a lone LF as a line separator
// inside its paragraph, so both survive a round trip through the document.
constexpr char16_t kParagraph = 0x2029;
constexpr char16_t kLoneLf = 0x2028;

// Turns text with CR LF (or lone CR) line ends and lone LFs into the form setPlainText
// takes: '\n' starts a paragraph, U+2028 stands for a lone LF. In place, one pass.
// With endLastLine, a last line without its line end gets one, as a loaded file's lines do.
QString toDocForm(QString t, bool endLastLine)
{
    if (t.isEmpty())
        return t;
    QChar *const begin = t.data();
    const QChar *in = begin;
    const QChar *const end = begin + t.size();
    QChar *out = begin;
    bool lineOpen = false;
    while (in != end) {
        const char16_t ch = in->unicode();
        ++in;
        if (ch == u'\r') {
            if (in != end && in->unicode() == u'\n')
                ++in;
            *out++ = QChar(u'\n');
            lineOpen = false;
        } else {
            *out++ = ch == u'\n' ? QChar(kLoneLf) : QChar(ch);
            lineOpen = true;
        }
    }
    t.truncate(out - begin);
    if (endLastLine && lineOpen)
        t.append(QChar(u'\n'));
    return t;
}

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

// Reads a whole text file into the document form (every line followed by a paragraph
// break) and tells how the file stores it. Nothing is touched on failure; why tells the reason.
bool readTextFile(const QString &path, QString &docForm, TextFileForm &form, QString &why)
{
    const QFileInfo fi(path);
    if (fi.isDir()) {
        why = QStringLiteral("这是一个文件夹");
        return false;
    }
    if (fi.exists() && !fi.isFile()) {
        why = QStringLiteral("不是普通文件");
        return false;
    }
    if (fi.size() > kMaxTextBytes) {
        why = QStringLiteral("文件太大（超过 %1 MB）").arg(kMaxTextBytes / (1024 * 1024));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        why = f.errorString();
        return false;
    }
    // Read to the end but never past the limit: the size above may not hold (a file still
    // growing, a kernel file that reports 0).
    QByteArray bytes;
    bytes.reserve(fi.size());
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = f.read(chunk, sizeof chunk);
        if (n < 0) {
            why = f.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (bytes.size() + n > kMaxTextBytes) {
            why = QStringLiteral("文件太大（超过 %1 MB）").arg(kMaxTextBytes / (1024 * 1024));
            return false;
        }
        bytes.append(chunk, n);
    }
    f.close();
    codec::Decoded d = codec::decode(bytes);
    bytes = QByteArray();   // freed before the document takes its own copy of the text
    QString t = std::move(d.text);
    form.encoding = d.enc;
    form.roundTrips = d.roundTrips;
    // A line end at the very end is a CR, or a CR LF; a lone LF is a character of its line.
    form.finalBreak = t.endsWith(QLatin1Char('\r')) || t.endsWith(QLatin1String("\r\n"));
    docForm = toDocForm(std::move(t), true);
    return true;
}

// The document's raw text (U+2029 between paragraphs, U+2028 for a lone LF) in the pane's
// form, optionally with the CR LF a saved file ends with. Sized once: one pass, no regrowth.
QString rawToPane(QStringView raw, bool finalBreak)
{
    // Each paragraph break grows by one character (CR LF); the final break adds two.
    const qsizetype size = raw.size() + raw.count(QChar(kParagraph)) + (finalBreak ? 2 : 0);
    QString out(size, Qt::Uninitialized);
    QChar *o = out.data();
    for (const QChar ch : raw) {
        switch (ch.unicode()) {
        case kParagraph:
            *o++ = QChar(u'\r');
            *o++ = QChar(u'\n');
            break;
        case kLoneLf:
            *o++ = QChar(u'\n');
            break;
        default:
            *o++ = ch;
        }
    }
    if (finalBreak) {
        *o++ = QChar(u'\r');
        *o++ = QChar(u'\n');
    }
    Q_ASSERT(o == out.data() + size);
    return out;
}

}  // namespace

QString paneText(const QPlainTextEdit &box)
{
    return rawToPane(box.document()->toRawText(), false);
}

void setPaneText(QPlainTextEdit &box, const QString &t)
{
    fillBox(box, toDocForm(t, false));
}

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

bool bindTextFile(AppCtx &c, const QString &path, QString &why)
{
    // Read before binding: a file that cannot be read leaves everything as it was.
    QString docForm;
    TextFileForm form;
    if (!readTextFile(path, docForm, form, why))
        return false;
    c.st.HasTxt = true;
    c.st.TxtPath = path;
    c.st.txtForm = form;
    fillBox(c.Rtb, docForm);
    fillBox(c.rtb2, docForm);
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
    // very bytes that were read. A text of our own gets a final line break.
    const QString raw = c.Rtb.document()->toRawText();
    QString t;
    if (c.st.txtForm.finalBreak)
        t = rawToPane(raw, !raw.endsWith(QChar(kParagraph)));
    else
        t = rawToPane(raw.endsWith(QChar(kParagraph)) ? QStringView(raw).chopped(1) : QStringView(raw), false);
    const QByteArray bytes = codec::encode(t, c.st.txtForm.encoding);
    t = QString();

    // The old file stays whole until the new one is complete. A write can fail as late as the
    // flush of its last buffered bytes (a full disk), and commit alone would not notice that.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        why = f.errorString();
    } else if (f.write(bytes) != bytes.size() || !f.flush()) {
        why = f.errorString();
        f.cancelWriting();
    } else if (!f.commit()) {
        why = f.errorString();
    }
    if (why.isNull())
        return true;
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
    const qsizetype nameStart = fn.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype stem = nameStart;   // dots leading a file name belong to the name
    while (stem < fn.size() && fn.at(stem) == QLatin1Char('.'))
        ++stem;
    const qsizetype dot = fn.lastIndexOf(QLatin1Char('.'));
    if (dot < stem)
        return fn;
    return fn.left(dot);
}

QString proposedTextName(AppCtx &c)
{
    QString src = c.Mp.URL().value_or(QString());
    const QLatin1String prefix("file://");
    if (src.startsWith(prefix, Qt::CaseInsensitive))
        src.remove(0, prefix.size());
    return Ls(src) + QLatin1String(".txt");
}

namespace {

// After a write: the pane is bound to the file written, and its text is the saved copy.
void markSaved(AppCtx &c, const QString &written)
{
    copyPane(c.Rtb, c.rtb2);
    c.st.HasTxt = true;
    c.st.TxtPath = written;
}

// The save dialog, with the proposed name beside the media, until a name is confirmed: gives
// the file that will be written, having asked before an ordinary file is replaced (No shows
// the dialog again); nullopt when the dialog is cancelled or gives no name.
std::optional<QString> chooseSaveTarget(AppCtx &c, const QString &filter, bool cancelError)
{
    for (;;) {
        c.Cd.Filter = filter;
        c.Cd.FileName = proposedTextName(c);
        if (cancelError)
            c.Cd.CancelError = true;
        if (!c.Cd.ShowSave() || c.Cd.FileName.isEmpty())
            return std::nullopt;
        // Ask about the file that will actually be replaced.
        const QString target = txtName(c.Cd.FileName);
        if (!isOrdinaryFile(target)
            || c.dlg.question(QStringLiteral("文件已存在，是否覆盖?"), MsgButtons::YesNo) == MsgAnswer::Yes)
            return target;
    }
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
        const QString bound = c.st.TxtPath;
        if (!writeTextFile(c, bound))
            return AskResult::Cancel;
        markSaved(c, bound);
        return AskResult::Saved;
    }
    const auto target = chooseSaveTarget(c, filter, false);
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
    const QString bound = c.st.TxtPath;
    if (writeTextFile(c, bound))
        markSaved(c, bound);
}

void SaveAs(AppCtx &c)
{
    const auto target = chooseSaveTarget(c, QStringLiteral("*.txt"), true);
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
