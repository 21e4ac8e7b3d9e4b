#include "search/RowRule.h"

#include "core/Logging.h"
#include "core/PathHelpers.h"
#include "core/ProtectedSteps.h"
#include "platform/FileAttributes.h"

// The step's value, or nothing when it failed (reported or logged by the caller's rule).
template <typename Step> auto RowRule::attempt(int line, Step&& step) const {
    using Value = std::optional<decltype(step())>;
    if (reported_)
        return reported_->value(
            line, [&] { return Value(step()); }, Value());
    try {
        return Value(step());
    } catch (const Failure& failure) {
        qCWarning(lcJobList).noquote() << "The drop leaves a file out -" << failure.description();
    } catch (const std::exception& failure) {
        qCWarning(lcJobList) << "The drop leaves a file out -" << failure.what();
    }
    return Value();
}

std::optional<QString> RowRule::rowFor(const QString& folder, const QString& name) const {
    const std::optional<bool> tilde =
        attempt(128, [&] { return name.startsWith(QLatin1Char('~')); });
    if (!tilde || *tilde)
        return std::nullopt;
    std::optional<QString> path = attempt(130, [&] { return folder + NativeSeparator() + name; });
    if (!path) {
        if (!reported_)
            return std::nullopt;
        path = QString();
    }
    // Only a name starting with "." reads hidden, so only such a name is looked up.
    const std::optional<bool> kept = attempt(134, [&] {
        return !name.startsWith(QLatin1Char('.')) || GetAttr(*path) != kHiddenArchiveFile;
    });
    if (kept ? !*kept : !reported_)
        return std::nullopt;
    return CollapseBackslashes(*path);
}
