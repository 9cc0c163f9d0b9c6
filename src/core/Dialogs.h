#pragma once
// Everything that asks the user something goes through here, so tests can script the answers.
#include <QColor>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

enum class MsgButtons { YesNo, YesNoCancel };
enum class MsgAnswer { Yes, No, Cancel };

// What the font dialog is given and gives back, in the units the font command uses.
struct FontRecord {
    int lfWeight = 0;          // 700 bold, 0 or 400 normal
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    QString faceName;          // empty going in: no face is proposed
    int iPointSize = 0;        // tenths of a point
    QColor color;              // chosen colour; never applied

    bool operator==(const FontRecord &) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Message box with the question icon and the title "Velmora".
    virtual MsgAnswer question(const QString &text, MsgButtons buttons) = 0;
    // Tells the user that something failed (a save that did not happen, a file that cannot be read).
    virtual void error(const QString &text) = 0;
    // Tells the user something in passing, without stopping the work (no modal box).
    virtual void notice(const QString &text) = 0;

    // Open or save dialog. qtFilter is already in Qt's "desc (patterns)" form; fileName is the
    // proposed name, or a folder (ending in "/") to open in with no name proposed.
    // Returns the chosen path, or nullopt when cancelled.
    virtual std::optional<QString> fileDialog(bool save, const QString &qtFilter,
                                              const QString &fileName) = 0;

    // The desktop's folder chooser; empty text when cancelled.
    virtual QString browseFolder(const QString &title) = 0;

    // The font dialog; nullopt when cancelled.
    virtual std::optional<FontRecord> chooseFont(const FontRecord &in) = 0;

    // The printer the print command prints on (the system's default one); null when there is none.
    virtual std::unique_ptr<QPrinter> defaultPrinter() = 0;

    // Opens a web page in the user's browser; false when that failed.
    virtual bool openUrl(const QUrl &url) = 0;
};
