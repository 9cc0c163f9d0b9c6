#pragma once
// The pieces of the main window that the commands work on. Form1 hands out one of these;
// tests build one from stand-alone widgets, a FakePlayer and scripted dialogs.
#include "core/Form1State.h"

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QWidget;
class Player;
class Dialogs;
class CommonDialog;
class FileList;

struct AppCtx {
    Form1State &st;          // region, media length, the text pane's file
    Player &Mp;              // the media player (its panel is the window's MpPanel)
    Dialogs &dlg;            // every question asked of the user
    CommonDialog &Cd;        // the one open/save dialog, keeping filter and name between uses
    QPlainTextEdit &Rtb;     // the text pane: transcript or dictation
    QPlainTextEdit &rtb2;    // hidden copy of the text as last loaded or saved
    QComboBox &Combo1;       // drop-down list of the chosen folder's audio files
    FileList &File1;         // hidden list behind Combo1: the folder and its file names
    QWidget &window;         // caption and owner of dialogs
    // Told of each media file handed to the player (the window analyses its sound); may be empty.
    std::function<void(const QString &file)> mediaOpened = {};
    // Told of each text file written (the window says where it went); may be empty.
    std::function<void(const QString &file)> textSaved = {};
    // Told of a word for the hint line (an encoding assumed, not known); may be empty.
    std::function<void(const QString &message)> tell = {};
};
