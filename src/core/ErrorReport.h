#pragma once

#include <QString>

class Dialogs;

// The report text: the description, CR LF, the location label, "at line " and the number,
// two bare CRs, and the request to send a screenshot to the support address.
QString ErrorReportText(const QString& description, const QString& locationLabel, int line);

// Shows the report (title "Application Error", warning icon, OK) and returns when closed.
void ShowErrorReport(Dialogs& dialogs, const QString& description, const QString& locationLabel,
                     int line);
