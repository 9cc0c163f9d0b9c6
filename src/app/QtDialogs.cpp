#include "app/QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>

static const QString kTitle = QStringLiteral("Velmora");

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
    // Qt's own dialog: its name filters match whatever the letter case, unlike some native ones.
    QFileDialog dlg(owner);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwriting is asked by the commands themselves.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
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
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

std::optional<FontRecord> QtDialogs::chooseFont(const FontRecord &in)
{
    QFont start;
    if (!in.faceName.isEmpty())
        start.setFamily(in.faceName);
    if (in.iPointSize > 0)
        start.setPointSizeF(in.iPointSize / 10.0);
    start.setBold(in.lfWeight >= 700);
    start.setItalic(in.lfItalic == 1);
    start.setUnderline(in.lfUnderline == 1);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, start, owner);
    if (!ok)
        return std::nullopt;
    FontRecord out;
    out.lfWeight = f.weight() >= QFont::Bold ? 700 : (f.weight() >= QFont::DemiBold ? 600 : 400);
    out.lfItalic = f.italic() ? 1 : 0;
    out.lfUnderline = f.underline() ? 1 : 0;
    out.lfStrikeOut = f.strikeOut() ? 1 : 0;
    out.faceName = f.family();
    out.iPointSize = qRound(f.pointSizeF() * 10);
    return out;
}

std::unique_ptr<QPrinter> QtDialogs::defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

bool QtDialogs::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }
