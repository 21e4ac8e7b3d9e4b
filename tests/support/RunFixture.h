#pragma once

#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionSession.h"
#include "widgets/TextProgressBar.h"
#include "widgets/WindowPointer.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

// The controls a conversion run reads and drives, without the window around them: Option1
// with an empty output folder, the bar idle, dialogs answered by script.
struct RunFixture {
    ScriptedDialogs dialogs;
    ListFixture jobList;
    JobListModel& jobs = jobList.jobs();
    QWidget frame;
    QRadioButton* option1 = new QRadioButton(&frame);
    QRadioButton* option2 = new QRadioButton(&frame);
    QLineEdit text1;
    TextProgressBar bar;
    WindowPointer pointer{&frame};
    ConversionSession session;
    bool busy = false;

    explicit RunFixture(TranscoderSource transcoder, int pollIntervalMs = kDefaultPollIntervalMs)
        : session(std::move(transcoder), pollIntervalMs) {
        option1->setChecked(true);
        bar.setBarText(QStringLiteral("Progress Bar"));
    }
    void useOption2() { option2->setChecked(true); }
    void run() {
        PushButton2_Click(busy, {jobs, *option1, *option2, text1, bar, pointer, dialogs, session});
    }
};
