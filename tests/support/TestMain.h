#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// A test main that gives each test program its own settings folder (XDG_CONFIG_HOME) and
// its own temporary folder (TEMP), before anything reads them, on the offscreen platform
// unless another is asked for, with message buses that lead nowhere.
#define QUILLMERE_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char* argv[]) {                                                             \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QTemporaryDir home;                                                                        \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));    \
        QDir().mkpath(home.filePath(QStringLiteral("temp")));                                      \
        qputenv("TEMP", QFile::encodeName(home.filePath(QStringLiteral("temp"))));                 \
        /* No test reaches the desktop it runs in; PrivateBuses gives a test buses of its own. */  \
        qputenv("DBUS_SESSION_BUS_ADDRESS",                                                        \
                "unix:path=" + QFile::encodeName(home.filePath(QStringLiteral("no-bus"))));        \
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",                                                         \
                "unix:path=" + QFile::encodeName(home.filePath(QStringLiteral("no-bus"))));        \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
