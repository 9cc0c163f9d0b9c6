#pragma once
// What the text pane gives back for a text, written out plainly for comparison: every line
// break (CR LF, a lone CR) becomes CR LF, a lone LF stays. The document itself also breaks
// paragraphs at U+2029 and at its frame marks U+FDD0 / U+FDD1, and keeps U+2028 as a line
// separator inside a paragraph, so those characters come back as CR LF and LF.
#include <QString>

namespace fuzz {

inline void appendPaneChar(QString &out, QChar ch)
{
    switch (ch.unicode()) {
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
        out += QLatin1String("\r\n");
        break;
    case 0x2028:
        out += QLatin1Char('\n');
        break;
    default:
        out += ch;
    }
}

// setPaneText(t) then paneText().
inline QString paneModel(const QString &t)
{
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch == QLatin1Char('\r')) {
            if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\r\n");
        } else {
            appendPaneChar(out, ch);
        }
    }
    return out;
}

// A file's text as loadf puts it in the pane: lines end at CR (an LF right after belongs to
// the line end), every line is followed by CR LF, and a line end at the very end starts no
// further line.
inline QString loadModel(const QString &t)
{
    QString out = paneModel(t);
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('\r')) && !t.endsWith(QLatin1String("\r\n")))
        out += QLatin1String("\r\n");
    return out;
}

}  // namespace fuzz
