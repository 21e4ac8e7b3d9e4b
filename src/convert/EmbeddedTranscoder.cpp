/*
 * Registers the compiled-in transcoder resource, then reads the whole embedded executable from its
 * resource path, throwing a file-not-found failure when it cannot open.
 */
#include "convert/EmbeddedTranscoder.h"

#include "platform/Failure.h"

#include <QFile>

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
