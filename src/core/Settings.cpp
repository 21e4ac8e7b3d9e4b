#include "core/Settings.h"

#include "platform/Failure.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

QString fullKey(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, application);
    const QVariant value = store.value(fullKey(section, key));
    return value.isValid() ? value.toString() : defaultValue;
}

void SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application);
    store.setValue(fullKey(section, key), value);
    store.sync();
    if (store.status() != QSettings::NoError)
        throw Failure(
            FailureNumber::PathFileAccessError,
            QStringLiteral("The settings file %1 cannot be written").arg(store.fileName()));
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
