#include "convert/ConversionSession.h"

#include "platform/Failure.h"

ConversionSession::ConversionSession(TranscoderSource transcoder, int pollIntervalMs)
    : transcoder_(std::move(transcoder)), pollIntervalMs_(pollIntervalMs) {}

QByteArray ConversionSession::transcoderBytes() const {
    if (!transcoder_)
        throw Failure(FailureNumber::FileNotFound,
                      QStringLiteral("The program has no transcoder to convert with"));
    return transcoder_();
}

void ConversionSession::abandonRun() {
    // Taken out first: the cleanup runs once, even if it is asked for again.
    const std::function<void()> abandon = std::move(abandon_);
    abandon_ = nullptr;
    if (abandon)
        abandon();
}
