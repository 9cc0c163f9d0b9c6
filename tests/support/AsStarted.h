#pragma once
// For the length of a test, the application as the program's start-up prepares it (Qt's texts
// in Chinese, the program's name, its default font); put back as the test main left it after.
#include "app/Startup.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

struct AsStarted : ::testing::Test {
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QApplication::setFont(font_);
        QCoreApplication::setApplicationName(name_);
    }

private:
    QFont font_ = QApplication::font();
    QString name_ = QCoreApplication::applicationName();
};

// Started with Qt's own translations, as the program finds them.
struct ChineseQtTexts : AsStarted {
    void SetUp() override
    {
        ASSERT_TRUE(startup::prepareApplication(*qApp, startup::standardPlaces().translations));
    }
};
