// Start-up and close of the main window, with the settings file.
#include "app/Form1.h"
#include "player/Player.h"

void Form1::startUp()
{
    HasTxt = false;
    TxtPath.clear();
    mp_.setPlayCount(9999);
    Resiz();
}

void Form1::closeStep() {}
