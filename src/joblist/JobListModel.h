#pragma once

#include "core/JobRows.h"

#include <QAbstractListModel>
#include <QStringList>

// The job list: the ordered full paths of the source files that the next conversion run
// works through. Rows are addressed by 1-based position; positions outside 1 to JobCount()
// fail with the subscript-out-of-range failure. Duplicates are allowed; nothing is sorted.
class JobListModel : public QAbstractListModel, public JobRows {
    Q_OBJECT
public:
    explicit JobListModel(QObject* parent = nullptr);

    void AddJob(const QString& path) override;
    // Appends many rows with one insertion notice.
    void AddJobs(const QStringList& paths);
    int JobCount() const override;
    QString JobPath(int position) const override;
    void SetJobPath(int position, const QString& path);
    void RemoveJob(int position);
    void ClearJobs();
    // Exact, case-sensitive comparison of whole texts.
    bool JobListContains(const QString& path) const override;

    // The single column's header; the list shows none until start-up adds it.
    void setColumnHeader(const QString& header);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int checkedRow(int position) const;

    QStringList paths_;
    QString header_;
};
