#pragma once
// The settings file Settings.set: seven lines (width, height, font name, font size, window
// state, left, top), CR LF after each, numbers with "." whatever the locale. Pure functions,
// so the reader can be fed anything.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>

class QIODevice;

namespace settings {

constexpr int kKeptLines = 9;
// A line longer than this keeps only its beginning; nothing sensible in the file comes close.
constexpr qsizetype kMaxLineBytes = 64 * 1024;
// Reading stops after this many bytes even when nine lines have not ended by then.
constexpr qint64 kMaxReadBytes = 16 * 1024 * 1024;

// " 8160", "-60", " 10.5", " 0.3333333": a blank or "-", at most seven significant digits,
// no trailing zeros, no separators. Not-a-number and infinities are written as " 0".
QString formatNumber(float v);

// Blanks and tabs are skipped wherever they stand; then sign, digits, "." and digits, exponent,
// up to the first character that cannot continue the number. No number reads as 0.
// "1200px" gives 1200, "1,5" gives 1, " 12 00" gives 1200. May return an infinity.
double readNumber(QStringView text);

struct Lines {
    std::array<QString, kKeptLines> entries;
    int count = 0;   // how many lines the file had, up to nine
};

// Lines end at CR LF or at a lone CR (a lone LF is text); the last line needs no break, and a
// break at the very end starts no further line. Only the first nine lines are kept. Each line
// is decoded in the locale's 8-bit encoding.
Lines splitLines(QByteArrayView bytes);
// The same from a device, reading no more than it needs (bounded by kMaxReadBytes).
Lines readLines(QIODevice &dev);

struct Values {
    float width = 0;     // outer, twips
    float height = 0;
    QString fontName;
    float fontSize = 0;  // points
    qint16 state = 0;    // 0 normal, 1 minimized, 2 maximized
    float left = 0;      // twips
    float top = 0;
};

// The whole file: the seven lines, each followed by CR LF, in the locale's 8-bit encoding.
QByteArray compose(const Values &v);

// Window state as read: the number rounded half to even; nullopt-like -1 when it is not
// 0, 1 or 2.
int readState(QStringView text);

// Replaces the file with bytes, or leaves it exactly as it was: nothing is written over a file
// or into a folder whose owner has taken away the write permission, and a failed write keeps
// the old content whole. Creates the folder when it is missing. True when written.
bool writeFile(const QString &path, const QByteArray &bytes);

// Where Settings.set lives: the program's folder when the file is already there or the folder
// can be written; otherwise the user's configuration folder for the program.
QString chooseDir(const QString &programDir, const QString &configDir,
                  const std::function<bool(const QString &)> &folderWritable);
bool folderWritable(const QString &dir);
// True for a writable folder that is not an installed program's (one with share/velmora beside
// it): an installed program keeps no file in a system folder, even when root runs it.
bool programFolderWritable(const QString &dir);

}  // namespace settings
