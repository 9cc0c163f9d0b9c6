#include "media/Media.h"

#include "core/CommonDialog.h"
#include "core/Dialogs.h"
#include "player/Player.h"
#include "text/TextFiles.h"

#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>

bool FileList::setPath(const QString &folder)
{
    const QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.isDir())
        return false;
    QDir dir(folder);
    if (!dir.isReadable())
        return false;

    QStringList patterns;
    for (const QString &p : defaultPattern().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << p.trimmed();
    dir.setNameFilters(patterns);
    // Ordinary files only; without QDir::Hidden dot-files stay out, without CaseSensitive
    // the patterns match whatever the letter case.
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Unsorted);
    QStringList names = dir.entryList();

    // The order a person expects: "unit2" before "unit10".
    // In the system's own collation (the program's default locale is its language, not the
    // user's). The C locale's collator compares code points and ignores numeric mode.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator coll(locale);
    coll.setNumericMode(true);
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&coll](const QString &a, const QString &b) {
        const int r = coll.compare(a, b);
        return r != 0 ? r < 0 : a < b;   // names equal to the collator still get a fixed order
    });

    folder_ = folder;
    entries_ = names;
    return true;
}

namespace media {

namespace {

// The open dialog offers the same kinds of media as the folder list.
const QString kMediaFilter = QStringLiteral("支持的媒体文件(%1)|%1").arg(FileList::defaultPattern());

const QStringList kMediaPatterns = FileList::defaultPattern().split(QLatin1Char(';'), Qt::SkipEmptyParts);

// The companion text of a media file: the exact name, or else the same name whatever the
// letter case of its ".txt" (UNIT5.MP3 beside UNIT5.TXT), first in name order when several.
QString findCompanion(const QString &exact)
{
    if (QFileInfo(exact).isFile())
        return exact;
    const qsizetype slash = exact.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : exact.left(slash + 1);
    const QString name = exact.mid(slash + 1);
    const QStringView base = QStringView(name).chopped(4);
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names) {
        if (n.size() == name.size() && n.startsWith(base)
            && n.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            return slash < 0 ? n : folder + n;
    }
    return exact;
}

void emptyBoxes(AppCtx &c)
{
    text::setPaneText(c.Rtb, QString());
    text::setPaneText(c.rtb2, QString());
}

}  // namespace

void LoadAudio(AppCtx &c, const QString &filen)
{
    const QString companion = findCompanion(text::Ls(filen) + QStringLiteral(".txt"));

    if (!filen.isEmpty()) {
        c.Mp.setURL(QStringLiteral("file://") + filen);
        if (c.mediaOpened)
            c.mediaOpened(filen);
    }

    c.st.StartPos = 0;
    c.st.EndPos = 0;

    c.Rtb.setFocus();

    // An ordinary file only (a folder of that name does not count). Missing, or there but
    // unreadable: the pane starts empty and unbound either way, so that nothing of the
    // previous text stays behind under the new media.
    QString why;
    if (!text::bindTextFile(c, companion, why)) {
        c.st.HasTxt = false;
        c.st.txtForm = TextFileForm{};
        emptyBoxes(c);
    }

    c.window.setWindowTitle(QStringLiteral("Velmora - ") + filen);
}

void OpenAudio(AppCtx &c)
{
    // Media or not: typed text is never replaced without the question.
    if (!text::offerSave(c, QStringLiteral("*.txt")))
        return;
    c.Cd.Filter = kMediaFilter;
    // A text's name left by a save dialog is no media to propose: the dialog opens in its
    // folder instead, so that a confirmed dialog cannot hand the player a text file.
    const QString held = c.Cd.FileName;
    if (!held.isEmpty() && !QDir::match(kMediaPatterns, QFileInfo(held).fileName()))
        c.Cd.FileName = QFileInfo(held).absolutePath() + QLatin1Char('/');
    // Cancelled: nothing changes, and the dialog keeps the name it held.
    if (!c.Cd.ShowOpen() || c.Cd.FileName.isEmpty()) {
        c.Cd.FileName = held;
        return;
    }
    LoadAudio(c, c.Cd.FileName);
}

QString BrowseFolder(Dialogs &dlg, const QString &title) { return dlg.browseFolder(title); }

void OpenDir(AppCtx &c)
{
    const QString path = BrowseFolder(c.dlg, QStringLiteral("请选择音频文件所在目录:"));
    if (path.isEmpty())
        return;
    c.File1.setPath(path);   // on failure File1 keeps its previous folder and list
    c.Combo1.clear();
    c.Combo1.addItems(c.File1.entries());
    c.Combo1.setCurrentIndex(-1);
}

void Pick(AppCtx &c)
{
    if (!text::offerSave(c, QStringLiteral("Txt文本|*.txt")))
        return;
    // Joined as is: a root folder already ends in a separator and gives two in a row.
    LoadAudio(c, c.File1.path() + QLatin1Char('/') + c.Combo1.currentText());
}

}  // namespace media
