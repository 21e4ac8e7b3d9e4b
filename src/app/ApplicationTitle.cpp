/*
 * Shortens the product name by cutting words off its end and hands the result to the dialogs as
 * the application title.
 */
#include "app/ApplicationTitle.h"

#include "platform/Dialogs.h"

QString DeriveApplicationTitle(const QString& productName) {
    QString title = productName;
    do {
        const qsizetype space = title.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            break;
        title.truncate(space);
    } while (title.size() > 40);
    // For example, "Acme Video Converter" gives "Acme Video". A name beginning with a space cuts
    // down to empty and falls back to the whole name, and left(40) caps a single long word.
    return (title.isEmpty() ? productName : title).left(40);
}

void SetApplicationTitle(Dialogs& dialogs, const QString& productName) {
    dialogs.setApplicationTitle(DeriveApplicationTitle(productName));
}
