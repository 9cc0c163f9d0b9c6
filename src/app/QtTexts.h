#pragma once
// Qt's own texts (the buttons of the questions, the file, folder and font dialogs, the text
// pane's menu) in Simplified Chinese whatever the system's language: every caption of the
// program is Chinese, and a dialog half in English is no help to the learner.
class QCoreApplication;

class QString;

// Makes Chinese (China) the default locale and installs Qt's catalogue for zh_CN, found in the
// folder of Qt's translations, and our own words for the few texts it lacks. The translators
// belong to app. False when Qt's catalogue cannot be loaded (our own words are installed all the
// same).
bool installChineseQtTexts(QCoreApplication &app, const QString &translations);
