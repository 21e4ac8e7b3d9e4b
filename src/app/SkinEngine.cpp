/*
 * Implements the skin engine's calls: each call first appends its line to the journal, then
 * changes or reads the engine's state. loadSkin reads and decodes the sheet, the setters store the
 * options and switches, and applyWindow combines them all. loadSkin must succeed before
 * applyWindow, or applying throws.
 */
#include "app/SkinEngine.h"

#include "platform/Failure.h"
#include "platform/FileContent.h"

#include <QStringDecoder>
#include <QWidget>

namespace {

QString BooleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

void SkinEngine::loadSkin(const QString& path, const QString& variant) {
    // The journal line is written before any check, so a call that throws is still recorded.
    journal_ << QStringLiteral("loadSkin(%1, %2)").arg(path, variant);
    if (!variant.isEmpty())
        throw Failure(FailureNumber::InvalidCall,
                      QStringLiteral("The skin %1 has no variant %2").arg(path, variant));
    QByteArray bytes;
    try {
        // Any failure of the read is thrown on as PathFileAccessError, keeping the first failure's
        // description in the text.
        bytes = ReadFileOrFail(path);
    } catch (const Failure& failure) {
        // Whatever kept the skin from being read, it is the skin's access failure.
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The skin cannot be read: %1").arg(failure.description()));
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString sheet = decoder(bytes);
    if (decoder.hasError())
        throw Failure(FailureNumber::InvalidCall,
                      QStringLiteral("The skin %1 is not a style sheet in UTF-8").arg(path));
    // The sheet and the loaded flag change only after a clean decode, so a failed load leaves any
    // earlier skin in place.
    styleSheet_ = sheet;
    loaded_ = true;
}

int SkinEngine::options() {
    journal_ << QStringLiteral("options -> %1").arg(options_);
    return options_;
}

void SkinEngine::setOptions(int flags) {
    journal_ << QStringLiteral("setOptions(%1)").arg(flags);
    options_ = flags;
}

void SkinEngine::setEnabled(bool on) {
    journal_ << QStringLiteral("setEnabled(%1)").arg(BooleanText(on));
    enabled_ = on;
}

void SkinEngine::setStyledControls(bool on) {
    journal_ << QStringLiteral("setStyledControls(%1)").arg(BooleanText(on));
    styledControls_ = on;
}

void SkinEngine::applyWindow(QWidget& window) {
    journal_ << QStringLiteral("applyWindow(%1)").arg(window.objectName());
    if (!loaded_)
        throw Failure(FailureNumber::InvalidCall, QStringLiteral("No skin is loaded"));
    if (!enabled_)
        return;
    if (options_ & StyledWindowBackground)
        window.setAttribute(Qt::WA_StyledBackground);
    if (styledControls_) {
        // findChildren searches all descendants, parts of composite controls included; dialogs and
        // other windows are skipped.
        for (QWidget* control : window.findChildren<QWidget*>()) {
            if (!control->isWindow())
                control->setAttribute(Qt::WA_StyledBackground);
        }
    }
    // The sheet is set last, after the styled-background attributes it relies on.
    window.setStyleSheet(styleSheet_);
}
