#pragma once

#include <QString>

// The folder that holds the program's executable, links resolved, without a trailing
// separator: the base of the cursor files, the skin file and the example files.
QString ProgramFolder();
