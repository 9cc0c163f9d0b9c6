#pragma once
// The about box and the two pages of the listening community.
class Dialogs;
class QWidget;

namespace about {

// Shows the one about box, creating it when there is none, and brings it to the front.
QWidget *ShowAbout();
void OpenDaily(Dialogs &dlg);
void OpenBBS(Dialogs &dlg);

}  // namespace about
