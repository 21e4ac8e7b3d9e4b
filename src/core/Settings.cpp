#include "core/Settings.h"

#include "platform/Failure.h"

#include <QRegularExpression>
#include <QSettings>
#include <tuple>
#include <utility>

namespace {

QString fullKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, application);
    const QVariant value = store.value(fullKey(section, key));
    // Sections are parsed when first used: parsing them all shows a fault anywhere in the
    // file, so that a damaged store is never taken for an empty one.
    (void)store.allKeys();
    switch (store.status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The settings file %1 cannot be read").arg(store.fileName()));
    case QSettings::FormatError:
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The settings file %1 is damaged and cannot be read")
                          .arg(store.fileName()));
    }
    return value.isValid() ? value.toString() : defaultValue;
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    const auto write = [&] {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, application);
        store.setValue(fullKey(section, key), value);
        store.sync();
        return std::make_pair(store.status(), store.fileName());
    };
    auto [status, file] = write();
    // A damaged file is rewritten whole, but the store that found the damage goes on
    // reporting it: the same write into the rewritten file tells whether the value is stored.
    if (status == QSettings::FormatError)
        std::tie(status, file) = write();
    if (status != QSettings::NoError)
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The settings file %1 cannot be written").arg(file));
}

bool BooleanFromSetting(const QString& text) {
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Decimal digits only: "nan", "inf" and "infinity" are words, not numbers.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
    if (decimal.match(word).hasMatch())
        return word.toDouble() != 0;
    throw Failure(FailureNumber::TypeMismatch, QStringLiteral("Type mismatch"));
}

QString BooleanToSetting(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
