#pragma once
// The values every part of the main window shares, read and written directly.
#include <QString>
#include <array>

struct Form1State {
    float StartPos = 0;      // start of the repeat region, seconds
    float EndPos = 0;        // end of the repeat region; exactly 0 means "not set yet"
    float MediaLen = 0;      // length of the open media as last read from the player
    bool HasTxt = false;     // the text pane is bound to a text file
    QString TxtPath;         // that file; only meaningful while HasTxt
    bool CtrlDown = false;   // Ctrl counts as held in the text pane
    std::array<QString, 9> SetLines;  // settings file lines as read at start-up
};
