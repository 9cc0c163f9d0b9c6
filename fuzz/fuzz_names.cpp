// File names: Ls takes off exactly the extension of the last component, and savf writes to the
// name it was given, with ".txt" appended unless the name already ends so in any case.
#include "FuzzSupport.h"
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "media/Media.h"
#include "player/NoPlayer.h"
#include "support/NoDialogs.h"
#include "support/WindowPieces.h"
#include "text/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Every question is cancelled.
struct Ctx : WindowPieces<NoPlayer, NoDialogs> {
    // The dialogs stub answers Cancel to any question that savf asks, so a run never waits on
    // input.
    Ctx() { dlg.answer = MsgAnswer::Cancel; }
};

// Both are made once in LLVMFuzzerInitialize and shared by every input that follows.
Ctx *ctx;
QTemporaryDir *dir;

void checkLs(const QString &fn)
{
    const QString r = text::Ls(fn);
    const QString detail = QStringLiteral("fn=\"%1\" Ls=\"%2\"").arg(fn, r);
    fuzz::check(fn.startsWith(r), "Ls gives a prefix of the name", detail);
    // What Ls took off; for "a/b.tar.gz" Ls should give "a/b.tar", leaving ext ".gz".
    const QString ext = fn.mid(r.size());
    const QString lastOfResult = r.mid(r.lastIndexOf(QLatin1Char('/')) + 1);
    const QString lastOfName = fn.mid(fn.lastIndexOf(QLatin1Char('/')) + 1);
    // Leading dots are not an extension, so ".bashrc" counts one lead dot and has nothing past it
    // to strip.
    qsizetype lead = 0;
    while (lead < lastOfName.size() && lastOfName.at(lead) == QLatin1Char('.'))
        ++lead;
    if (ext.isEmpty()) {
        fuzz::check(!lastOfName.mid(lead).contains(QLatin1Char('.')),
                    "a name kept whole has no extension past its leading dots", detail);
        return;
    }
    // One dot and no slash means just the last extension of the last component: ".gz", never
    // ".tar.gz" or ".x/y".
    fuzz::check(ext.startsWith(QLatin1Char('.')) && ext.count(QLatin1Char('.')) == 1 &&
                    !ext.contains(QLatin1Char('/')),
                "only the last extension of the last component goes", detail);
    // A name such as "...x" must not shrink to bare dots like "..", which would be a folder
    // reference.
    fuzz::check(lastOfResult.size() > 0 && lastOfResult.count(QLatin1Char('.')) < lastOfResult.size(),
                "what stays of the last component is not only dots", detail);
    // The companion of the companion is itself.
    fuzz::check(text::Ls(r + QLatin1String(".txt")) == r, "Ls(Ls(x) + \".txt\") == Ls(x)", detail);
}

// Any case counts, so "Notes.TxT" gets no second ".txt".
bool endsWithTxt(const QString &s)
{
    if (s.size() < 4)
        return false;
    const QString tail = s.right(4);
    return tail.at(0) == QLatin1Char('.') && (tail.at(1) == u't' || tail.at(1) == u'T') &&
           (tail.at(2) == u'x' || tail.at(2) == u'X') && (tail.at(3) == u't' || tail.at(3) == u'T');
}

void checkSavf(QString name)
{
    // Slashes and NULs go so the name stays a single entry directly inside the scratch folder.
    name.remove(QLatin1Char('/'));
    name.remove(QChar(0));
    // With ".txt", within any file system's name limit; a character is not cut in half.
    if (name.size() > 60)
        name.truncate(name.at(59).isHighSurrogate() ? 59 : 60);
    const QString detail = QStringLiteral("name=\"%1\"").arg(name);
    // Cleared so the failure detail carries only this call's errors.
    ctx->dlg.errors.clear();
    if (name.isEmpty()) {
        fuzz::check(!text::savf(ctx->c, QString()), "an empty name writes nothing");
        // The folder is empty at this point because each earlier run removes the file it wrote.
        fuzz::check(QDir(dir->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                    "an empty name leaves no file");
        return;
    }
    const QString expected = endsWithTxt(name) ? name : name + QLatin1String(".txt");
    // Not QDir::filePath: a name starting with ':' would count as a resource path there.
    const bool ok = text::savf(ctx->c, dir->path() + QLatin1Char('/') + name);
    fuzz::check(ok, "savf writes an ordinary name", detail + QLatin1Char(' ') + ctx->dlg.errors.join(u';'));
    const QStringList entries =
        QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Exactly one entry: the name written, and nothing else left behind.
    fuzz::check(entries == QStringList{expected}, "savf's file name",
                detail + QStringLiteral(" got=") + entries.join(u'|') + QStringLiteral(" want=") + expected);
    QFile f(dir->path() + QLatin1Char('/') + expected);
    // The pane was set to "abc" once at start; savf must write it with a CR LF line end.
    fuzz::check(f.open(QIODevice::ReadOnly) && f.readAll() == "abc\r\n", "savf's content", detail);
    f.close();
    // Removing the file keeps the folder empty for the next input's checks.
    QFile::remove(dir->path() + QLatin1Char('/') + expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt must be up before Ctx is built, since its pane is a widget that setPaneText fills.
    fuzz::initQt();
    ctx = new Ctx;
    text::setPaneText(ctx->Rtb, QStringLiteral("abc"));
    dir = fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Invalid UTF-8 is decoded with replacement characters, so every input still gives a name.
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkLs(s);
    checkSavf(s);
    return 0;
}
