/*
 * Turns the window's filter text into Qt's form and runs the one file dialog through Dialogs; a
 * confirmed path replaces FileName, a cancel leaves it, and Filter is converted again on each
 * show.
 */
#include "core/CommonDialog.h"
#include "core/Dialogs.h"

#include <QStringList>

QString qtFileFilter(const QString &filter)
{
    QStringList out;
    const QStringList entries = filter.split(QLatin1Char('|'));
    // Pairs of description and patterns; a lone text is patterns described by themselves.
    for (qsizetype i = 0; i < entries.size(); i += 2) {
        const QString desc = entries.at(i);
        const QString patterns = i + 1 < entries.size() ? entries.at(i + 1) : desc;
        QStringList pats;
        for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty())
                pats << t;
        }
        // A description with empty patterns, as in "Text|", still gets "*" so that Qt is given a
        // pattern.
        if (pats.isEmpty())
            pats << QStringLiteral("*");
        // For example, "Text|*.txt; *.lrc" gives "Text (*.txt *.lrc)".
        out << desc + QStringLiteral(" (") + pats.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

bool CommonDialog::ShowOpen() { return show(false); }
bool CommonDialog::ShowSave() { return show(true); }

bool CommonDialog::show(bool save)
{
    const auto chosen = dlg.fileDialog(save, qtFileFilter(Filter), FileName);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}
