#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The program's own small skin engine. A skin is a Qt style sheet in a file; the engine
// loads it, and applying it sets the sheet on one window, which passes it on to the
// window's controls and the dialogs it owns. Nothing application-wide is touched.
//
// The engine keeps a journal of the calls made on it, in order, so that the order and the
// arguments of a caller's calls can be checked.
class SkinEngine {
public:
    // Option flag: the window paints its own background from the skin too (a plain
    // window only fills it with its palette colour).
    static constexpr int StyledWindowBackground = 1;

    // Loads the skin file at path. variant names a variant inside the skin; this engine's
    // skins have none, so it must be empty. Throws when the file cannot be read or is not
    // a text in UTF-8.
    void loadSkin(const QString& path, const QString& variant);

    // The option flags (see above).
    int options();
    void setOptions(int flags);

    // The engine's main switch: while off, applying leaves the window alone.
    void setEnabled(bool on);

    // When on, applying also lets every control of the window paint its background from
    // the skin, not only those that do so by themselves.
    void setStyledControls(bool on);

    // Gives the window the loaded skin. Throws when no skin is loaded.
    void applyWindow(QWidget& window);

    // The style sheet loaded last; empty before the first load.
    const QString& styleSheet() const { return styleSheet_; }

    // One line per call made on the engine, oldest first: "loadSkin(path, variant)",
    // "options -> 5", "setOptions(5)", "setEnabled(true)", "setStyledControls(true)",
    // "applyWindow(object name)".
    const QStringList& journal() const { return journal_; }

private:
    QString styleSheet_;
    bool loaded_ = false;
    int options_ = 0;
    bool enabled_ = false;
    bool styledControls_ = false;
    QStringList journal_;
};
