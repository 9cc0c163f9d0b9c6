#pragma once
// The about box and the two pages of the listening community.
#include <QString>

class Dialogs;
class QWidget;

namespace about {

// Shows the one about box, creating it when there is none, and brings it to the front.
QWidget *ShowAbout();
void OpenDaily(Dialogs &dlg);
void OpenBBS(Dialogs &dlg);

// The community's pages.
inline const QString kDailyUrl = QStringLiteral("http://www.kaluna-english.example/daily.htm");
inline const QString kBbsUrl = QStringLiteral("http://bbs.kaluna-english.example/");

// The about box's two texts, each line ended by CR LF.
extern const QString kNotice;
extern const QString kDedication;

}  // namespace about
