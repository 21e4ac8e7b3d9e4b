#include "core/Settings.h"

#include "core/Logging.h"
#include "platform/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FullKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// The store's file in the user's configuration folder. The store is opened by this name, so
// that the checks below look at the very file that is read and written.
QString StoreFile(const QString& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + application + QStringLiteral(".ini");
}

// Only a regular file (links followed) is ever opened: opening a pipe waits for a writer for
// ever, a device may feed bytes without end, and a folder holds no settings. An absent file
// is an empty store.
bool IsOtherThanAFile(const QString& file) {
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

// A write that QSettings cannot finish stays pending in its cache of the file, and every
// later read of that file then fails as well: a store that this user may not write (the file
// itself, or its folder, where the new file is made and renamed into place) is not written
// to at all, and stays readable.
bool MayWrite(const QString& file) {
    const QByteArray native = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (::access(native.constData(), F_OK) == 0 && ::access(native.constData(), W_OK) != 0)
        return false;
    return ::access(folder.constData(), F_OK) != 0 ||
           ::access(folder.constData(), W_OK | X_OK) == 0;
}

Failure CannotBeRead(const QString& file) {
    return Failure(FailureNumber::PathFileAccessError,
                   QStringLiteral("The settings file %1 cannot be read").arg(file));
}

Failure CannotBeWritten(const QString& file) {
    return Failure(FailureNumber::PathFileAccessError,
                   QStringLiteral("The settings file %1 cannot be written").arg(file));
}

// Whether the store holds the key with this very text, as GetSetting would give it back. A
// store that cannot be read, or is damaged, holds nothing for sure.
bool HoldsAlready(const QString& file, const QString& section, const QString& key,
                  const QString& value) {
    if (IsOtherThanAFile(file))
        return false;
    const QSettings store(file, QSettings::IniFormat);
    const QVariant stored = store.value(FullKey(section, key));
    (void)store.allKeys();
    return store.status() == QSettings::NoError && stored.typeId() == QMetaType::QString &&
           stored.toString() == value;
}

void WriteSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value) {
    if (IsOtherThanAFile(file) || !MayWrite(file))
        throw CannotBeWritten(file);
    const auto write = [&] {
        QSettings store(file, QSettings::IniFormat);
        store.setValue(FullKey(section, key), value);
        store.sync();
        return store.status();
    };
    QSettings::Status status = write();
    // A damaged file is rewritten whole, but the store that found the damage goes on
    // reporting it: the same write into the rewritten file tells whether the value is stored.
    if (status == QSettings::FormatError)
        status = write();
    if (status != QSettings::NoError)
        throw CannotBeWritten(file);
}

// The stores whose write has failed in this run of the program: the user has been told once.
QSet<QString>& StoresThatFailedAWrite() {
    static QSet<QString> stores;
    return stores;
}

} // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QString file = StoreFile(application);
    if (IsOtherThanAFile(file))
        throw CannotBeRead(file);
    const QSettings store(file, QSettings::IniFormat);
    const QVariant value = store.value(FullKey(section, key));
    // Sections are parsed when first used: parsing them all shows a fault anywhere in the
    // file, so that a damaged store is never taken for an empty one.
    (void)store.allKeys();
    switch (store.status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        throw CannotBeRead(file);
    case QSettings::FormatError:
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The settings file %1 is damaged and cannot be read")
                          .arg(store.fileName()));
    }
    return value.isValid() ? value.toString() : defaultValue;
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    const QString file = StoreFile(application);
    // Nothing to change: the file is left alone, and a store that cannot be written cannot
    // fail (the start-up puts stored values back into controls that store what they show).
    if (HoldsAlready(file, section, key, value))
        return;
    try {
        WriteSetting(file, section, key, value);
    } catch (const Failure& failure) {
        // Typing into a box writes at each key: a store that cannot be written is said once,
        // not once per key.
        if (!StoresThatFailedAWrite().contains(file)) {
            StoresThatFailedAWrite().insert(file);
            throw;
        }
        qCWarning(lcCore).noquote() << failure.description() << "(key" << key << "not stored)";
    }
}

bool BooleanFromSetting(const QString& text) {
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Decimal digits only: "nan", "inf" and "infinity" are words, not numbers.
    static const QRegularExpression kDecimal(
        QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
    if (kDecimal.match(word).hasMatch())
        return word.toDouble() != 0;
    throw Failure(FailureNumber::TypeMismatch, QStringLiteral("Type mismatch"));
}

QString BooleanToSetting(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
