#pragma once
// Qt's own texts (the buttons of the questions, the file, folder and font dialogs, the text
// pane's menu) in Simplified Chinese whatever the system's language: every caption of the
// program is Chinese, and a dialog half in English is no help to the learner.
class QCoreApplication;

// Makes Chinese (China) the default locale and installs Qt's catalogue for zh_CN, found under
// Qt's translations folder, and our own words for the few texts it lacks. The translators belong to app. False when Qt's catalogue is missing
// (our own words are installed all the same).
bool installChineseQtTexts(QCoreApplication &app);
