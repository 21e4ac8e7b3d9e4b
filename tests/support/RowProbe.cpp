// Loaded into the real program by tests through LD_PRELOAD; no part of the program. It
// reads what the running program shows through Qt's object tree, as a user would see it,
// and acts as a user would, as the environment asks:
//   QUILLMERE_PROBE_ROWS=FILE  once the main window is shown and the program waits in its
//                              event loop, writes the texts of the job list's rows to FILE
//                              (a JSON array) and ends the program's event loop.
//   QUILLMERE_PROBE_CLOSE=1    closes the main window as soon as it is shown.
//   QUILLMERE_PROBE_STAY=1     writes the rows as above but lets the program go on.
//   QUILLMERE_PROBE_PRESS=NAME once the program waits in its event loop, presses the button
//                              of that object name and lets the program go on; the rows are
//                              written only once a dialog of the button's waits for the user.
//   QUILLMERE_PROBE_ANSWER=FILE  answers every message box that waits for the user (its
//                              default button), appends its text to FILE as one line, and
//                              closes the main window once "Done." is answered; no rows are
//                              written then.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* ShownMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("Form1") && widget->isVisible())
            return widget;
    return nullptr;
}

QJsonArray Rows(const QWidget* window) {
    QJsonArray rows;
    const auto* view = window->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString());
    return rows;
}

class Probe : public QObject {
public:
    explicit Probe(QObject* parent) : QObject(parent) {
        rowsFile_ = qEnvironmentVariable("QUILLMERE_PROBE_ROWS");
        closeWhenShown_ = qEnvironmentVariableIsSet("QUILLMERE_PROBE_CLOSE");
        buttonToPress_ = qEnvironmentVariable("QUILLMERE_PROBE_PRESS");
        stayOpen_ = qEnvironmentVariableIsSet("QUILLMERE_PROBE_STAY");
        answersFile_ = qEnvironmentVariable("QUILLMERE_PROBE_ANSWER");
        // Also runs while the program handles events outside its event loop (a folder
        // walk), where the user can act too.
        connect(&timer_, &QTimer::timeout, this, &Probe::look);
        timer_.start(0);
    }

private:
    void look() {
        QWidget* window = ShownMainWindow();
        if (!window)
            return;
        if (closeWhenShown_) {
            closeWhenShown_ = false;
            window->close();
            return;
        }
        // Only in the event loop has the program done everything it does by itself.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        if (!buttonToPress_.isEmpty()) {
            // The button's handler goes on after this look has ended.
            if (auto* button = window->findChild<QAbstractButton*>(buttonToPress_))
                QTimer::singleShot(0, button, &QAbstractButton::click);
            buttonToPress_.clear();
            pressed_ = true;
            return;
        }
        if (!answersFile_.isEmpty()) {
            answer(window);
            return;
        }
        if (rowsFile_.isEmpty() || (pressed_ && !QApplication::activeModalWidget()))
            return;
        timer_.stop();
        QFile file(rowsFile_);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QJsonDocument(Rows(window)).toJson()) < 0 || !file.flush())
            qFatal("The probe could not write %s", qPrintable(rowsFile_));
        if (!stayOpen_)
            QCoreApplication::quit();
    }

    void answer(QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Only once the box waits in its own event loop: a box answered while it is still being
        // shown (a platform may handle events then) would wait for ever after.
        if (box && (!box->isVisible() || QThread::currentThread()->loopLevel() < 2))
            return;
        if (!box) {
            if (doneAnswered_) {
                doneAnswered_ = false;
                window->close();
            }
            return;
        }
        QFile file(answersFile_);
        if (!file.open(QIODevice::Append) || file.write(box->text().toUtf8() + '\n') < 0 ||
            !file.flush())
            qFatal("The probe could not write %s", qPrintable(answersFile_));
        doneAnswered_ = box->text() == QStringLiteral("Done.");
        if (QAbstractButton* button = box->defaultButton())
            button->click();
        else
            box->accept();
    }

    QString rowsFile_;
    QString answersFile_;
    bool doneAnswered_ = false;
    bool closeWhenShown_ = false;
    QString buttonToPress_;
    bool pressed_ = false;
    bool stayOpen_ = false;
    QTimer timer_;
};

void StartProbe() {
    // Made once the application handles its first events, when it is fully set up.
    QTimer::singleShot(0, qApp, [] { new Probe(qApp); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
