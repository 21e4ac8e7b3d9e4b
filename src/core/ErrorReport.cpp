/*
 * Joins a failure's description, its handler's location label and a step's line number into the
 * report text, and has the dialogs show it.
 */
#include "core/ErrorReport.h"

#include "BuildConfig.h"
#include "platform/Dialogs.h"

QString ErrorReportText(const QString& description, const QString& locationLabel, int line) {
    return description + QStringLiteral("\r\n") + locationLabel + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QString::fromUtf8(BuildConfig::kSupportEmail);
}

void ShowErrorReport(Dialogs& dialogs, const QString& description, const QString& locationLabel,
                     int line) {
    dialogs.errorReport(ErrorReportText(description, locationLabel, line));
}
