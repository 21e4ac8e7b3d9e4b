#include "LogCapture.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/TranscoderFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Failures that the transcoder file catches on its way to a usable place still leave a
// warning in the "quillmere.convert" log category.
class LoggedTranscoderFailuresTest : public QObject {
    Q_OBJECT
private slots:
    void transcoderPlacesThatRefuse();
};

void LoggedTranscoderFailuresTest::transcoderPlacesThatRefuse() {
    // A folder that nobody, not even the superuser, can write to, and that other users
    // cannot change either: it passes the folder check, then refuses a private folder.
    const QString refusing = u"/proc"_s;
    if (!QFileInfo(refusing).isDir())
        QSKIP("needs /proc");
    QTemporaryDir work;
    const QString cache = work.filePath(u"cache"_s);
    qputenv("TEMP", QFile::encodeName(refusing));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    LogCapture log;
    TranscoderFile transcoder;
    transcoder.prepare(EmbeddedTranscoderBytes());
    QVERIFY2(transcoder.path().startsWith(cache + u"/quillmere/quillmere-"_s),
             qPrintable(transcoder.path()));
    QFile copy(transcoder.path());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), EmbeddedTranscoderBytes());
    transcoder.remove();

    const QStringList warnings = log.warnings(u"quillmere.convert"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.at(0).contains(refusing) && warnings.at(0).contains(u"cache folder"_s),
             qPrintable(warnings.at(0)));
}

QUILLMERE_TEST_MAIN(LoggedTranscoderFailuresTest)
#include "tst_loggedtranscoderfailures.moc"
