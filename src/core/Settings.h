#pragma once

#include <QString>

// The per-user settings store: texts addressed by application name, section and key, kept
// in `<application>.ini` in the user's configuration folder. The program uses one
// application name and one section. Only a regular file (links followed) is ever opened: a
// pipe, a device or a folder in its place is a store that can be neither read nor written.
inline const QString kSettingsApplication = QStringLiteral("Halvenor");
inline const QString kSettingsSection = QStringLiteral("Quillmere");

namespace SettingKey {
inline const QString OutputFolder = QStringLiteral("Output Folder");
inline const QString Option1 = QStringLiteral("Option1");
inline const QString Option2 = QStringLiteral("Option2");
inline const QString Extension = QStringLiteral("Extension");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString LastFolderDot = QStringLiteral("LastFolderDot");
inline const QString Snapshot = QStringLiteral("Snapshot");
} // namespace SettingKey

// The stored text when the key exists (an empty text included), otherwise the default.
// Throws a failure when the store cannot be read or is damaged.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue);

// Stores the text under the key at once; it is on disk when the call returns. A key that
// already holds this very text is left alone: nothing is written, and nothing can fail.
// Throws a failure when the store cannot be written (a read-only file among them); the store
// stays readable as it was. Only the first failed write of each store in a run of the program
// throws; later ones leave a log line, so that the user is told once.
void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);

// The Boolean reading of a setting text: True and False in any letter case, or a number
// (0 false, anything else true). Any other text is the type-mismatch failure.
bool BooleanFromSetting(const QString& text);

// How a Boolean state is written: "True" or "False".
QString BooleanToSetting(bool value);
