#pragma once

#include <QLoggingCategory>

// The log categories of the program's parts. A failure that a part catches and does not
// report to the user leaves a warning in its part's category; QT_LOGGING_RULES turns each
// on or off ("quillmere.joblist.warning=false").
Q_DECLARE_LOGGING_CATEGORY(lcCore)    // quillmere.core: path helpers, settings
Q_DECLARE_LOGGING_CATEGORY(lcJobList) // quillmere.joblist: the adds, the drop, and the walk
                                      // and row rule (search/) that serve them
Q_DECLARE_LOGGING_CATEGORY(lcConvert) // quillmere.convert: the transcoder file, the run
