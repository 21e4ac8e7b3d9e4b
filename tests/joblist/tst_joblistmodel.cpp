#include "TestMain.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "platform/Failure.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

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
    JobListModel* model = nullptr;
    QAbstractItemModelTester* tester = nullptr;
};

void JobListModelTest::init() {
    model = new JobListModel;
    tester =
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void JobListModelTest::cleanup() {
    delete tester;
    delete model;
}

void JobListModelTest::newListIsEmpty() {
    QCOMPARE(model->JobCount(), 0);
    QVERIFY(!model->JobListContains(QString()));
    QVERIFY(!model->JobListContains("/a.flv"));
}

void JobListModelTest::addKeepsOrderAndDuplicates() {
    model->AddJob("/b.flv");
    model->AddJob("/a.flv");
    model->AddJob("/b.flv");
    QCOMPARE(model->JobCount(), 3);
    QCOMPARE(model->JobPath(1), "/b.flv");
    QCOMPARE(model->JobPath(2), "/a.flv");
    QCOMPARE(model->JobPath(3), "/b.flv");
    QCOMPARE(model->data(model->index(1, 0)).toString(), "/a.flv");
}

void JobListModelTest::setAndRemoveByPosition() {
    model->AddJobs({"/1", "/2", "/3"});
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    model->SetJobPath(2, "/two");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model->JobPath(2), "/two");
    model->RemoveJob(1);
    QCOMPARE(model->JobCount(), 2);
    QCOMPARE(model->JobPath(1), "/two");
    QCOMPARE(model->JobPath(2), "/3");
}

void JobListModelTest::positionsOutsideTheListFail_data() {
    QTest::addColumn<int>("position");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("past the end") << 3;
}

void JobListModelTest::positionsOutsideTheListFail() {
    QFETCH(int, position);
    model->AddJobs({"/1", "/2"});
    for (int operation = 0; operation < 3; ++operation) {
        try {
            if (operation == 0)
                model->JobPath(position);
            else if (operation == 1)
                model->SetJobPath(position, "/x");
            else
                model->RemoveJob(position);
            QFAIL("no failure");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), FailureNumber::SubscriptOutOfRange);
        }
    }
    QCOMPARE(model->JobCount(), 2);
    QCOMPARE(model->JobPath(1), "/1");
}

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
    model->AddJobs({"/video/Clip.flv", "/other.flv", "/z.flv"});
    QCOMPARE(model->JobListContains(probe), found);
}

void JobListModelTest::batchAddSignalsOnce() {
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(QStringLiteral("/f%1.flv").arg(i));
    model->AddJobs(many);
    model->AddJobs({});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model->JobCount(), 1000);
    QCOMPARE(model->JobPath(1000), "/f999.flv");
}

void JobListModelTest::clear() {
    model->AddJobs({"/1", "/2"});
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
    QCOMPARE(view.objectName(), "ListView1");
    model->setColumnHeader("FLV File(s)");
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), "FLV File(s)");
    model->AddJobs({"/a", "/b", "/c"});
    QCOMPARE(view.selectedPosition(), 0);
    view.selectPosition(2);
    QCOMPARE(view.selectedPosition(), 2);
    const QRect second = view.visualRect(model->index(1, 0));
    QCOMPARE(view.hitTest(second.center()), 2);
    QCOMPARE(view.hitTest(QPoint(5, view.viewport()->height() - 2)), 0);
}

QUILLMERE_TEST_MAIN(JobListModelTest)
#include "tst_joblistmodel.moc"
