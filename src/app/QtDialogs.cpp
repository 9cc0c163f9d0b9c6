#include "app/QtDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

static const QString kTitle = QStringLiteral("Velmora");

namespace {

// The detail view's sizes and dates in the program's language: Qt writes them in the system's
// locale, whatever the rest of the dialog speaks. (The kind of a file is the desktop's own
// description of its type, which follows the program's default locale already.)
class DetailsInOurLanguage : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex src = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(src) ? QIdentityProxyModel::data(index, role)
                                     : QVariant(QLocale().formattedDataSize(files->size(src)));
        const QDateTime when = files->lastModified(src);
        return when.isValid() ? QVariant(QLocale().toString(when, QLocale::ShortFormat)) : QVariant(QString());
    }
};

}  // namespace

// Qt's own dialog rather than the desktop's: its name filters match whatever the letter case,
// unlike some native ones, and it speaks the program's language. It opens on names only, as the
// desktop's own dialogs do.
static void setUpFileDialog(QFileDialog &dlg)
{
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setProxyModel(new DetailsInOurLanguage(&dlg));
    dlg.setViewMode(QFileDialog::List);
}

MsgAnswer QtDialogs::question(const QString &text, MsgButtons buttons)
{
    QMessageBox box(QMessageBox::Question, kTitle, text,
                    buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                 : (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                    owner);
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
}

void QtDialogs::error(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::Ok, owner);
    box.exec();
}

void QtDialogs::notice(const QString &text)
{
    // Shown and left: typing goes on in the window meanwhile.
    auto *box = new QMessageBox(QMessageBox::Information, kTitle, text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

std::optional<QString> QtDialogs::fileDialog(bool save, const QString &qtFilter, const QString &fileName)
{
    QFileDialog dlg(owner);
    setUpFileDialog(dlg);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwriting is asked by the commands themselves.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // Our descriptions name their patterns already; Qt would add them a second time.
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setNameFilter(qtFilter);
    // A name ending in a separator is a folder to open in, with nothing proposed.
    if (fileName.endsWith(QLatin1Char('/')))
        dlg.setDirectory(fileName);
    else if (!fileName.isEmpty())
        dlg.selectFile(fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

QString QtDialogs::browseFolder(const QString &title)
{
    // The tree starts at the desktop, with nothing chosen for the user.
    QFileDialog dlg(owner, title, desktopFolder());
    setUpFileDialog(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString desktopFolder()
{
    const QString desk = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desk.isEmpty() && QFileInfo(desk).isDir() ? desk : QDir::homePath();
}

std::optional<FontRecord> QtDialogs::chooseFont(const FontRecord &in)
{
    QFontDialog dlg(fontDialogStart(in), owner);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    const QFont opened = dlg.currentFont();
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont f = dlg.selectedFont();
    // Nothing changed in the dialog: the font as it was given, not as the dialog rounds it.
    if (f == opened)
        return in;
    FontRecord out;
    out.lfWeight = f.weight() >= QFont::Bold ? 700 : (f.weight() >= QFont::DemiBold ? 600 : 400);
    out.lfItalic = f.italic() ? 1 : 0;
    out.lfUnderline = f.underline() ? 1 : 0;
    out.lfStrikeOut = f.strikeOut() ? 1 : 0;
    out.faceName = f.family();
    out.iPointSize = qRound(f.pointSizeF() * 10);
    return out;
}

QFont fontDialogStart(const FontRecord &in)
{
    QFont start;
    if (!in.faceName.isEmpty())
        start.setFamily(in.faceName);
    if (in.iPointSize > 0)
        start.setPointSizeF(in.iPointSize / 10.0);
    start.setBold(in.lfWeight >= 700);
    start.setItalic(in.lfItalic == 1);
    start.setUnderline(in.lfUnderline == 1);
    // The dialog lists installed families only; a name the system stands in for (宋体 on a
    // machine without it) opens on the family that really draws the pane.
    const QFontInfo drawn(start);
    const QString family = QFontDatabase::hasFamily(start.family()) ? start.family() : drawn.family();
    start.setFamily(family);
    // The dialog picks a style by its name, and falls back to the first of the list (as often an
    // oblique or a light one) when no name matches, as with an upright style called "Book":
    // name the style that draws the pane.
    if (drawn.family() == family && QFontDatabase::styles(family).contains(drawn.styleName()))
        start.setStyleName(drawn.styleName());
    return start;
}

std::unique_ptr<QPrinter> QtDialogs::defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

bool QtDialogs::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }
