#include "app/Skin.h"

#include "app/SkinEngine.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// A plain frame, not one of the many controls built on QFrame (lists, labels, ...).
bool IsPlainFrame(const QWidget* widget) {
    return widget->metaObject() == &QFrame::staticMetaObject;
}

bool IsContainer(const QWidget* widget) {
    return qobject_cast<const QGroupBox*>(widget) || IsPlainFrame(widget);
}

// The kinds whose background takes the button face colour with the skin on.
bool TakesButtonFace(const QWidget* widget) {
    return qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
           qobject_cast<const QLabel*>(widget) || IsContainer(widget);
}

void AppendControls(const QWidget& container, QList<QWidget*>& controls) {
    for (QObject* child : container.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow())
            continue;
        controls.append(control);
        if (IsContainer(control))
            AppendControls(*control, controls);
    }
}

} // namespace

void SetBackgroundColour(QWidget& control, const QColor& colour) {
    // Buttons (option buttons and check boxes among them) fill with the button colour by
    // default; a control of the window's design fills with its window colour instead.
    control.setBackgroundRole(QPalette::Window);
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, colour);
    control.setPalette(palette);
    control.setAutoFillBackground(true);
}

QString SkinFilePath(const QString& programFolder) {
    return programFolder + QStringLiteral("/x/o.cjs");
}

QList<QWidget*> WindowControls(const QWidget& window) {
    QList<QWidget*> controls;
    AppendControls(window, controls);
    return controls;
}

void ApplySkin(QWidget& window, const QString& programFolder, SkinEngine& engine) {
    const QString path = SkinFilePath(programFolder);
    // A regular file, links followed; a folder or a pipe of that name is no skin.
    if (!QFileInfo(path).isFile())
        return;

    // The window's own button face: its text stays dark whatever the desktop's palette.
    const QColor buttonFace = window.palette().color(QPalette::Button);
    SetBackgroundColour(window, buttonFace);
    for (QWidget* control : WindowControls(window)) {
        if (TakesButtonFace(control))
            SetBackgroundColour(*control, buttonFace);
    }

    engine.loadSkin(path, QString());
    engine.setOptions(engine.options() | SkinEngine::StyledWindowBackground);
    engine.setEnabled(true);
    engine.setStyledControls(true);
    engine.applyWindow(window);
}
