/*
 * Checks JobListModel, the job list's row store, and JobListView's selection and hit testing.
 * JobPath, SetJobPath and RemoveJob take 1-based positions, while index rows are 0-based. A
 * position outside 1..count throws Failure with SubscriptOutOfRange and leaves the list as it was.
 * AddJobs inserts a whole batch under one rowsInserted signal. In the view, selectedPosition and
 * hitTest report 0 for no row.
 */
#include "ListFixture.h"
#include "TestMain.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "platform/Failure.h"

#include <QSignalSpy>
#include <optional>

using namespace Qt::StringLiterals;

class JobListModelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newListIsEmpty();
    void addKeepsOrderAndDuplicates();
    void setAndRemoveByPosition();
    void positionsOutsideTheListFail_data();
    void positionsOutsideTheListFail();
    void containsIsExact_data();
    void containsIsExact();
    void batchAddSignalsOnce();
    void clear();
    void viewShowsRowsAndSelection();

private:
    std::optional<ListFixture> jobList;
    JobListModel* model = nullptr;
};

void JobListModelTest::init() {
    // A fresh fixture for every test, so rows never carry over between test functions.
    model = &jobList.emplace().jobs();
}

void JobListModelTest::cleanup() {
    jobList.reset();
}

void JobListModelTest::newListIsEmpty() {
    QCOMPARE(model->JobCount(), 0);
    QVERIFY(!model->JobListContains(QString()));
    QVERIFY(!model->JobListContains(u"/a.flv"_s));
}

void JobListModelTest::addKeepsOrderAndDuplicates() {
    // Duplicates are kept, and rows stay in insertion order.
    model->AddJob(u"/b.flv"_s);
    model->AddJob(u"/a.flv"_s);
    model->AddJob(u"/b.flv"_s);
    QCOMPARE(model->JobCount(), 3);
    QCOMPARE(model->JobPath(1), u"/b.flv"_s);
    QCOMPARE(model->JobPath(2), u"/a.flv"_s);
    QCOMPARE(model->JobPath(3), u"/b.flv"_s);
    // Index row 1 holds position 2, which shows the offset between the two numbering schemes.
    QCOMPARE(model->data(model->index(1, 0)).toString(), u"/a.flv"_s);
}

void JobListModelTest::setAndRemoveByPosition() {
    model->AddJobs({u"/1"_s, u"/2"_s, u"/3"_s});
    // The spy starts after AddJobs, so it counts only the dataChanged from SetJobPath.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    model->SetJobPath(2, u"/two"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->JobPath(2), u"/two"_s);
    // Removing position 1 shifts the remaining rows up, so /two becomes position 1.
    model->RemoveJob(1);
    QCOMPARE(model->JobCount(), 2);
    QCOMPARE(model->JobPath(1), u"/two"_s);
    QCOMPARE(model->JobPath(2), u"/3"_s);
}

// With two rows, 0, -1 and 3 all fall outside 1..2.
void JobListModelTest::positionsOutsideTheListFail_data() {
    QTest::addColumn<int>("position");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("past the end") << 3;
}

void JobListModelTest::positionsOutsideTheListFail() {
    QFETCH(int, position);
    model->AddJobs({u"/1"_s, u"/2"_s});
    // Tries the read, the write and the remove in turn; QFAIL is reached only if one of them does
    // not throw.
    for (int operation = 0; operation < 3; ++operation) {
        try {
            if (operation == 0)
                model->JobPath(position);
            else if (operation == 1)
                model->SetJobPath(position, u"/x"_s);
            else
                model->RemoveJob(position);
            QFAIL("no failure");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), FailureNumber::SubscriptOutOfRange);
        }
    }
    // None of the three failed calls may have changed the list.
    QCOMPARE(model->JobCount(), 2);
    QCOMPARE(model->JobPath(1), u"/1"_s);
}

// Matching is exact: no letter-case folding, no separator collapsing and no trimming. The last row
// confirms that the search reaches the end.
void JobListModelTest::containsIsExact_data() {
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << "/video/Clip.flv" << true;
    QTest::newRow("letter case") << "/video/clip.flv" << false;
    QTest::newRow("doubled separator") << "/video//Clip.flv" << false;
    QTest::newRow("trailing space") << "/video/Clip.flv " << false;
    QTest::newRow("last row") << "/z.flv" << true;
}

void JobListModelTest::containsIsExact() {
    QFETCH(QString, probe);
    QFETCH(bool, found);
    model->AddJobs({u"/video/Clip.flv"_s, u"/other.flv"_s, u"/z.flv"_s});
    QCOMPARE(model->JobListContains(probe), found);
}

void JobListModelTest::batchAddSignalsOnce() {
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(u"/f%1.flv"_s.arg(i));
    // One thousand paths must bring one rowsInserted signal. The empty batch after them must bring
    // none.
    model->AddJobs(many);
    model->AddJobs({});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model->JobCount(), 1000);
    QCOMPARE(model->JobPath(1000), u"/f999.flv"_s);
}

void JobListModelTest::clear() {
    model->AddJobs({u"/1"_s, u"/2"_s});
    // Clearing an already empty list is allowed and leaves it at zero.
    model->ClearJobs();
    QCOMPARE(model->JobCount(), 0);
    model->ClearJobs();
    QCOMPARE(model->JobCount(), 0);
}

void JobListModelTest::viewShowsRowsAndSelection() {
    JobListView view;
    view.setModel(model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view carries the same object name the window's code uses for its list.
    QCOMPARE(view.objectName(), u"ListView1"_s);
    model->setColumnHeader(u"FLV File(s)"_s);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"FLV File(s)"_s);
    model->AddJobs({u"/a"_s, u"/b"_s, u"/c"_s});
    // Adding rows selects nothing, which reads as position 0.
    QCOMPARE(view.selectedPosition(), 0);
    view.selectPosition(2);
    QCOMPARE(view.selectedPosition(), 2);
    // Row 1 of the index is position 2, so a hit in its centre reports 2.
    const QRect second = view.visualRect(model->index(1, 0));
    QCOMPARE(view.hitTest(second.center()), 2);
    // Near the bottom of a 200-pixel view, below the three rows, no row is hit, so the result is
    // 0.
    QCOMPARE(view.hitTest(QPoint(5, view.viewport()->height() - 2)), 0);
}

QUILLMERE_TEST_MAIN(JobListModelTest)
#include "tst_joblistmodel.moc"
