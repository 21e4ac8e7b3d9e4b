#pragma once

#include "core/ErrorReport.h"
#include "platform/Failure.h"

#include <QString>
#include <exception>
#include <utility>

class Dialogs;

// Runs the numbered steps of a protected handler. A step that fails is reported with the
// handler's location label and the step's line number; the handler then goes on with the
// next step, and whatever the failing step changed stays changed.
class ProtectedSteps {
public:
    ProtectedSteps(Dialogs& dialogs, QString locationLabel)
        : dialogs_(dialogs), label_(std::move(locationLabel)) {}

    // A plain step. Returns false when it failed (and was reported).
    template <typename Step> bool run(int line, Step&& step) {
        return guard(
            line,
            [&] {
                step();
                return true;
            },
            false);
    }

    // A step that computes a value; on failure the fallback stands in for it.
    template <typename Step, typename T> T value(int line, Step&& step, T fallback) {
        return guard(line, std::forward<Step>(step), std::move(fallback));
    }

    // A test that governs a block: when evaluating it fails, the block runs, as if the
    // test had held.
    template <typename Test> bool testOrEnter(int line, Test&& condition) {
        return guard(
            line, [&]() -> bool { return condition(); }, true);
    }

    // A one-line test: when evaluating it fails, its single action is skipped.
    template <typename Test> bool testOrSkip(int line, Test&& condition) {
        return guard(
            line, [&]() -> bool { return condition(); }, false);
    }

    const QString& locationLabel() const { return label_; }
    Dialogs& dialogs() const { return dialogs_; }

private:
    template <typename Step, typename T> T guard(int line, Step&& step, T fallback) {
        try {
            return step();
        } catch (const Failure& failure) {
            ShowErrorReport(dialogs_, failure.description(), label_, line);
        } catch (const std::exception& failure) {
            ShowErrorReport(dialogs_, QString::fromLocal8Bit(failure.what()), label_, line);
        }
        return fallback;
    }

    Dialogs& dialogs_;
    QString label_;
};
