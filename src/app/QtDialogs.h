#pragma once
// The dialogs as the user sees them: Qt's message boxes, file and folder dialogs, font
// dialog, the default printer and the desktop's browser.
#include "core/Dialogs.h"
#include <QFont>
#include <QPointer>

class QtDialogs : public Dialogs {
public:
    void setOwner(QWidget *w) { owner = w; }

    MsgAnswer question(const QString &text, MsgButtons buttons) override;
    void error(const QString &text) override;
    void notice(const QString &text) override;
    std::optional<QString> fileDialog(bool save, const QString &qtFilter, const QString &fileName) override;
    QString browseFolder(const QString &title) override;
    std::optional<FontRecord> chooseFont(const FontRecord &in) override;
    std::unique_ptr<QPrinter> defaultPrinter() override;
    bool openUrl(const QUrl &url) override;

private:
    QPointer<QWidget> owner;
};

// The user's desktop folder (XDG), or the home folder when there is none.
QString desktopFolder();

// What the font dialog opens on for a font record: its family as installed, its own style
// nearest to the record's weight and slant, its size.
QFont fontDialogStart(const FontRecord &in);
