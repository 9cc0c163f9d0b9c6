#pragma once
// The values every part of the main window shares, read and written directly.
#include <QString>
#include <array>
#include <cstdint>

// How a text file stores its characters. A text is saved back the way it was read.
enum class TextEncoding : std::uint8_t {
    Locale,    // the system's encoding, no byte-order mark
    Utf8Bom,   // UTF-8 after a byte-order mark
    Utf16Le,   // UTF-16 after a byte-order mark, either byte order
    Utf16Be,
    Gb18030,   // bytes not valid in the system's encoding (transcripts from Chinese Windows)
};

struct TextFileForm {
    TextEncoding encoding = TextEncoding::Locale;
    bool finalBreak = true;   // the file's last line ends with a line break
};

struct Form1State {
    float StartPos = 0;      // start of the repeat region, seconds
    float EndPos = 0;        // end of the repeat region; exactly 0 means "not set yet"
    float MediaLen = 0;      // length of the open media as last read from the player
    bool HasTxt = false;     // the text pane is bound to a text file
    QString TxtPath;         // that file; only meaningful while HasTxt
    TextFileForm txtForm;    // how the text in the pane was stored when it was read
    bool CtrlDown = false;   // Ctrl counts as held in the text pane
    std::array<QString, 9> SetLines;  // settings file lines as read at start-up
};
