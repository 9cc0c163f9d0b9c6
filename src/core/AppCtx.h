#pragma once
// The pieces of the main window that the commands work on. Form1 hands out one of these;
// tests build one from stand-alone widgets, a FakePlayer and scripted dialogs.
#include "core/Form1State.h"

class QComboBox;
class QPlainTextEdit;
class QWidget;
class Player;
class Dialogs;
class CommonDialog;
class FileList;

struct AppCtx {
    Form1State &st;
    Player &Mp;
    Dialogs &dlg;
    CommonDialog &Cd;
    QPlainTextEdit &Rtb;
    QPlainTextEdit &rtb2;
    QComboBox &Combo1;
    FileList &File1;
    QWidget &window;   // caption and owner of dialogs
};
