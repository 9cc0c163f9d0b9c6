#pragma once
// The values every part of the main window shares, read and written directly.
#include "codec/TextCodec.h"

#include <QString>
#include <array>

// How a text file stores its text. A text is saved back the way it was read.
struct TextFileForm {
    codec::Encoding encoding = codec::Encoding::Utf8;
    bool finalBreak = true;   // the file's last line ends with a line break
    // Writing the text back would give the very bytes read. When not, the file is never saved
    // over: a save asks for a new name.
    bool roundTrips = true;
    // The encoding was judged from little evidence (see codec::Decoded::sure).
    bool sure = true;
};

struct Form1State {
    float StartPos = 0;      // start of the repeat region, seconds
    float EndPos = 0;        // end of the repeat region; exactly 0 means "not set yet"
    float MediaLen = 0;      // length of the open media as last read from the player
    bool HasTxt = false;     // the text pane is bound to a text file
    QString TxtPath;         // that file; only meaningful while HasTxt
    TextFileForm txtForm;    // how the text in the pane was stored when it was read
    bool CtrlDown = false;   // Ctrl counts as held in the text pane
    bool dictation = false;  // dictation mode: a lesson opens with the learner's own dictation
                             // file in the pane, its transcript kept out of sight
    std::array<QString, 9> SetLines;  // settings file lines as read at start-up
};
