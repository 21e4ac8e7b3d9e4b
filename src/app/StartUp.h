#pragma once

#include <QString>
#include <functional>

class Dialogs;
class Form1;

// What start-up takes from outside the window, so that tests can give their own.
struct StartUpEnvironment {
    // Opened now and then at start-up; empty opens nothing.
    QString vendorUrl;
    // Numbers in [0, 1) from a generator seeded from the time of day.
    std::function<double()> random;
    // The first-run recording of the example files.
    std::function<void()> recordSampleFiles;
};

// The environment of the real program: the configured vendor address, a generator seeded
// from the seconds since midnight, the real recording of the window's example folder.
StartUpEnvironment DefaultStartUpEnvironment(const Form1& form);

// Prepares the window before it is first shown: skin, caption, icon and title, the hand
// pointer, the vendor page by chance, the first-run recording of the example files, the
// list's column, and the output folder and options restored from the settings. No failure
// stops it; each is reported with its step's line and start-up goes on.
void Form_Load(Form1& form, const StartUpEnvironment& environment);

// Draws n from 1 to 100 and opens the vendor page when it is 7. Throws when the desktop
// cannot start anything to open it.
void OpenVendorPageByChance(Dialogs& dialogs, const QString& vendorUrl,
                            const std::function<double()>& random);

// The user's desktop folder with a trailing separator. Throws when there is none.
QString GetDesktopFolder();
