#include "about/About.h"

namespace about {
QWidget *ShowAbout() { return nullptr; }
void OpenDaily(Dialogs &) {}
void OpenBBS(Dialogs &) {}
}  // namespace about
