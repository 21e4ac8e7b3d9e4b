#include "Fixtures.h"
#include "TestMain.h"
#include "platform/Failure.h"
#include "platform/FileDialogResult.h"
#include "platform/QtDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What the open dialog showed while it was up.
struct SeenDialog {
    QString title;
    QStringList nameFilters;
    QStringList listedNames;
};

// Shows the real dialog on the test folder and acts in it as a user would, once it is up.
QString RunOpenFiles(const QString& folder, SeenDialog& seen,
                     const std::function<void(QFileDialog*)>& act) {
    QtDialogs dialogs;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.title = dialog->windowTitle();
        seen.nameFilters = dialog->nameFilters();
        dialog->setDirectory(folder);
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        const auto listed = [&] {
            QStringList names;
            if (!list)
                return names;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
            names.sort();
            return names;
        };
        if (QTest::qWaitFor([&] { return !listed().isEmpty(); }))
            seen.listedNames = listed();
        act(dialog);
    });
    return dialogs.openFiles(
        QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"),
        QStringLiteral("FLV Files (*.flv)"));
}

void Type(QFileDialog* dialog, const QString& text) {
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(text);
}

// Picks the named files in the dialog's list, as Ctrl+click does.
void Pick(QFileDialog* dialog, const QStringList& names) {
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (!list)
        return;
    for (const QString& name : names)
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex item = list->model()->index(row, 0, list->rootIndex());
            if (item.data().toString() == name)
                list->selectionModel()->select(item, QItemSelectionModel::Select |
                                                         QItemSelectionModel::Rows);
        }
}

// Presses the dialog's Open button; false when it cannot be pressed.
bool PressOpen(QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!open || !open->isEnabled()) {
        dialog->reject();
        return false;
    }
    open->click();
    return true;
}

} // namespace

class OpenFilesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsFlvFilesInAnyLetterCase();
    void severalPickedFilesComeBackInOneText();
    void typedNameThatDoesNotExistIsTaken();
    void cancelGivesEmptyText();
    void resultLimit_data();
    void resultLimit();

private:
    QTemporaryDir folder;
};

void OpenFilesDialogTest::initTestCase() {
    for (const QString& name : {u"a.flv"_s, u"clip.FLV"_s, u"notes.txt"_s})
        QVERIFY(Fixtures::WriteFile(folder.filePath(name)));
    QVERIFY(QDir(folder.path()).mkdir(u"sub"_s));
}

void OpenFilesDialogTest::listsFlvFilesInAnyLetterCase() {
    SeenDialog seen;
    RunOpenFiles(folder.path(), seen, [](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(seen.title, u"Add File(s) - Hold Ctrl or Shift to select multiple files"_s);
    QCOMPARE(seen.nameFilters, QStringList{u"FLV Files (*.flv)"_s});
    QCOMPARE(seen.listedNames, QStringList({u"a.flv"_s, u"clip.FLV"_s, u"sub"_s}));
}

void OpenFilesDialogTest::severalPickedFilesComeBackInOneText() {
    SeenDialog seen;
    bool pressed = false;
    const QString result = RunOpenFiles(folder.path(), seen, [&](QFileDialog* dialog) {
        Pick(dialog, {u"a.flv"_s, u"clip.FLV"_s});
        pressed = PressOpen(dialog);
    });
    QVERIFY(pressed);
    QCOMPARE(result, QStringList({folder.path(), u"a.flv"_s, u"clip.FLV"_s}).join(QChar(u'\0')));
}

void OpenFilesDialogTest::typedNameThatDoesNotExistIsTaken() {
    SeenDialog seen;
    bool pressed = false;
    const QString result = RunOpenFiles(folder.path(), seen, [&](QFileDialog* dialog) {
        Type(dialog, QStringLiteral("not there.mp4"));
        pressed = PressOpen(dialog);
    });
    QVERIFY(pressed);
    QCOMPARE(result, folder.filePath(u"not there.mp4"_s));
}

void OpenFilesDialogTest::cancelGivesEmptyText() {
    SeenDialog seen;
    const QString result = RunOpenFiles(folder.path(), seen, [](QFileDialog* dialog) {
        Type(dialog, QStringLiteral("a.flv"));
        dialog->reject();
    });
    QVERIFY(result.isEmpty());
    QCOMPARE(seen.listedNames.size(), 3);
}

void OpenFilesDialogTest::resultLimit_data() {
    QTest::addColumn<int>("resultSize");
    QTest::addColumn<bool>("fits");
    QTest::newRow("one character short of the buffer, room for the end mark") << 29999 << true;
    QTest::newRow("as long as the buffer") << 30000 << false;
    QTest::newRow("far beyond") << 90000 << false;
}

void OpenFilesDialogTest::resultLimit() {
    QFETCH(int, resultSize);
    QFETCH(bool, fits);
    // "/f" and NUL-led names of 100 characters, the last one filling up to the size.
    QStringList paths;
    int size = 2;
    while (size < resultSize) {
        const int length = qMin(100, resultSize - size - 1);
        paths.append(u"/f/"_s + QString(length, u'n'));
        size += 1 + length;
    }
    QVERIFY(paths.size() > 1);
    try {
        const QString result = PackFileDialogResult(paths);
        QVERIFY(fits);
        QCOMPARE(result.size(), resultSize);
    } catch (const Failure& failure) {
        QVERIFY(!fits);
        QCOMPARE(failure.number(), FailureNumber::BufferTooSmall);
    }
}

QUILLMERE_TEST_MAIN(OpenFilesDialogTest)
#include "tst_openfilesdialog.moc"
