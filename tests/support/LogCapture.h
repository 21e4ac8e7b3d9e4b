#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the log lines written while it lives, with their category, in place of printing
// them: a test reads what a user would find in the log.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::handle)) { current_ = this; }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the warnings written in the category, in order.
    QStringList warnings(const QString& category) const {
        QStringList texts;
        for (const Line& line : lines)
            if (line.type == QtWarningMsg && line.category == category)
                texts.append(line.text);
        return texts;
    }

    QList<Line> lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current_)
            current_->lines.append({type, QString::fromUtf8(context.category), text});
    }

    inline static LogCapture* current_ = nullptr;
    QtMessageHandler previous_;
};
