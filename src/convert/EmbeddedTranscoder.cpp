#include "convert/EmbeddedTranscoder.h"

#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

static void InitTranscoderResource() {
    Q_INIT_RESOURCE(transcoder);
}

QByteArray EmbeddedTranscoderBytes() {
    InitTranscoderResource();
    QFile resource(QStringLiteral(":/transcoder/ffmpeg"));
    if (!resource.open(QIODevice::ReadOnly))
        throw Failure(FailureNumber::FileNotFound,
                      QStringLiteral("The embedded transcoder cannot be read"));
    return resource.readAll();
}

QString TranscoderPath() {
    const QString temp = qEnvironmentVariable("TEMP");
    const QString folder = temp.isEmpty() ? QDir::tempPath() : temp;
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("ffmpeg.exe");
#else
    const QString name = QStringLiteral("ffmpeg");
#endif
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}
