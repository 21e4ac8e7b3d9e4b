/*
 * Keeps the job list as a list of path strings and serves it to Qt views as a flat, one-column
 * list model. The 1-based Job methods turn a position into a row through checkedRow, which throws
 * a Failure for any position outside 1 to JobCount. Each change is bracketed by the matching
 * insert, remove or reset notice, or followed by dataChanged, so attached views and persistent
 * indexes stay in step.
 */
#include "joblist/JobListModel.h"

#include "platform/Failure.h"

JobListModel::JobListModel(QObject* parent) : QAbstractListModel(parent) {}

void JobListModel::AddJob(const QString& path) {
    const int row = static_cast<int>(paths_.size());
    beginInsertRows({}, row, row);
    paths_.append(path);
    endInsertRows();
}

void JobListModel::AddJobs(const QStringList& paths) {
    // An empty list returns before beginInsertRows, whose last row would otherwise be first - 1.
    if (paths.isEmpty())
        return;
    const int first = static_cast<int>(paths_.size());
    // Three paths added to two rows announce rows 2 to 4: first is 2 and last is 2 + 3 - 1.
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    paths_.append(paths);
    endInsertRows();
}

int JobListModel::JobCount() const {
    return static_cast<int>(paths_.size());
}

QString JobListModel::JobPath(int position) const {
    return paths_.at(checkedRow(position));
}

void JobListModel::SetJobPath(int position, const QString& path) {
    const int row = checkedRow(position);
    paths_[row] = path;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void JobListModel::RemoveJob(int position) {
    const int row = checkedRow(position);
    beginRemoveRows({}, row, row);
    paths_.removeAt(row);
    endRemoveRows();
}

void JobListModel::ClearJobs() {
    beginResetModel();
    paths_.clear();
    // squeeze gives back the memory the list had reserved, which clear alone keeps.
    paths_.squeeze();
    endResetModel();
}

bool JobListModel::JobListContains(const QString& path) const {
    return paths_.contains(path);
}

void JobListModel::setColumnHeader(const QString& header) {
    header_ = header;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int JobListModel::rowCount(const QModelIndex& parent) const {
    // Child indexes have no rows, so the model stays flat.
    return parent.isValid() ? 0 : JobCount();
}

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= paths_.size() || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return paths_.at(index.row());
    return {};
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return header_;
    return {};
}

Qt::ItemFlags JobListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int JobListModel::checkedRow(int position) const {
    if (position < 1 || position > JobCount())
        throw Failure(
            FailureNumber::SubscriptOutOfRange,
            QStringLiteral("Index out of bounds: row %1 of %2").arg(position).arg(JobCount()));
    // Position 1 maps to row 0; with 3 jobs, position 0 or 4 throws.
    return position - 1;
}
