/*
 * Defines the three categories that Logging.h declares, under their dotted names.
 */
#include "core/Logging.h"

Q_LOGGING_CATEGORY(lcCore, "quillmere.core")
Q_LOGGING_CATEGORY(lcJobList, "quillmere.joblist")
Q_LOGGING_CATEGORY(lcConvert, "quillmere.convert")
