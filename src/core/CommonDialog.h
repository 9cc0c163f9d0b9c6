#pragma once
// The window's one file dialog. It keeps its filter and file name from one use to the next.
#include <QString>

class Dialogs;

// "desc|pattern;pattern" (or a bare "pattern;pattern") to Qt's "desc (pattern pattern)".
QString qtFileFilter(const QString &filter);

class CommonDialog {
public:
    explicit CommonDialog(Dialogs &dialogs) : dlg(dialogs) {}

    QString Filter;
    QString FileName;
    bool CancelError = false;

    // True when the user confirmed a name (now in FileName); false after a cancel,
    // which leaves FileName as it was.
    bool ShowOpen();
    bool ShowSave();

private:
    bool show(bool save);
    Dialogs &dlg;
};
