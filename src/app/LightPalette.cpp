/*
 * Builds one fixed palette and sets it on the window, so every control inherits it whatever the
 * desktop's theme is. LightPalette fills each role for all colour groups first and then overrides
 * part of the disabled group.
 */
#include "app/LightPalette.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

QPalette LightPalette() {
    const QColor white(0xff, 0xff, 0xff);
    const QColor black(0x00, 0x00, 0x00);
    const QColor buttonFace(0xef, 0xef, 0xef);
    // About 5:1 against the button face and 6:1 against white.
    const QColor disabledText(0x60, 0x60, 0x60);

    QPalette palette;
    // Sets the role in every colour group at once, so the disabled overrides below must come after
    // these calls or they would be overwritten.
    const auto set = [&](QPalette::ColorRole role, const QColor& colour) {
        palette.setColor(QPalette::All, role, colour);
    };
    set(QPalette::Window, white);
    set(QPalette::WindowText, black);
    set(QPalette::Base, white);
    set(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    set(QPalette::Text, black);
    set(QPalette::PlaceholderText, disabledText);
    set(QPalette::Button, buttonFace);
    set(QPalette::ButtonText, black);
    set(QPalette::BrightText, white);
    set(QPalette::Light, white);
    set(QPalette::Midlight, buttonFace.lighter(110));
    set(QPalette::Mid, buttonFace.darker(130));
    set(QPalette::Dark, buttonFace.darker(150));
    set(QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    set(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    set(QPalette::HighlightedText, white);
    set(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    set(QPalette::ToolTipText, black);
    set(QPalette::Link, QColor(0x00, 0x00, 0xee));
    set(QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b));

    // Every kind of disabled text shares one grey, so a disabled label, text box or button reads
    // alike.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // A disabled text box takes the button face as its base, so it looks greyed against the white
    // window, and a selection in it turns grey.
    palette.setColor(QPalette::Disabled, QPalette::Base, buttonFace);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return palette;
}

void ApplyLightPalette(QWidget& window) {
    // A palette set on the window reaches every control in it; the controls that set a
    // colour of their own (the white backgrounds) keep the rest of it.
    window.setPalette(LightPalette());
}
