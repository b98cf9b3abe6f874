// The red mark of a negative feed in the main window's bending grid.
#include "bend/Store.h"
#include "bend/ui/Erfass.h"
#include "platform/Database.h"
#include "platform/NumberText.h"
#include "support/Grid.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDatabase.h"

#include <QColor>
#include <QTableView>
#include <QTest>
#include <array>
#include <memory>

class TstOverlapMark : public QObject {
    Q_OBJECT

    support::TempDatabase m_db;
    std::unique_ptr<bend::JobDocument> m_job;
    ScriptedDialogs m_dialogs; // outlives the window
    std::unique_ptr<bend::Erfass> m_window;
    QAbstractItemModel* m_grid = nullptr;

    int column(const QString& caption) const { return support::columnOf(m_grid, caption); }

    // Points typed on "Koordinaten" (r 50, d 20), then "berechnen".
    void compute(const QList<std::array<double, 3>>& points) {
        for (int i = 0; i < points.size(); ++i)
            QVERIFY(m_db->exec("insert into Koordinaten (Nr, X, Y, Z) values (?, ?, ?, ?)",
                               {i + 1, points[i][0], points[i][1], points[i][2]}));
        QVERIFY(m_window->workingView()->requery());
        m_window->document().setTubeData(QStringLiteral("50"), QStringLiteral("20"),
                                         QStringLiteral("0"));
        m_window->compute_bending_table();
    }

    // The cells of the grid that carry a colour, as "row/column".
    QStringList colouredCells() const {
        QStringList cells;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            for (int c = 0; c < m_grid->columnCount(); ++c)
                if (m_grid->index(r, c).data(Qt::ForegroundRole).isValid())
                    cells << QStringLiteral("%1/%2").arg(r).arg(c);
        return cells;
    }

  private slots:
    void init() {
        num::setUserLocale(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(m_db.make());
        m_job = std::make_unique<bend::JobDocument>(m_db.get());
        m_window = std::make_unique<bend::Erfass>(*m_job, m_dialogs);
        auto* view = m_window->findChild<QTableView*>(QStringLiteral("gridBiegedaten"));
        QVERIFY(view);
        m_grid = view->model();
    }

    void cleanup() {
        m_window.reset();
        m_job.reset();
        m_db.reset();
    }

    // A segment of 30 mm between two 90-degree bends of radius 50: each bend takes 50 mm of
    // it, so the feed is -70 and the bends overlap by 70 mm. Only that cell is marked, not
    // the negative twist beside it; the value itself shows as computed.
    void negativeFeedIsRedWithItsOverlap() {
        compute({{100, 0, 0}, {0, 30, 0}, {0, 0, -100}});
        QCOMPARE(m_grid->index(1, column(QStringLiteral("Rotation"))).data().toString(),
                 QStringLiteral("-90"));
        const int feed = column(QStringLiteral("Vorschub"));
        QVERIFY(feed >= 0);
        QCOMPARE(m_grid->index(1, feed).data().toString(), QStringLiteral("-70"));

        QCOMPARE(colouredCells(), QStringList{QStringLiteral("1/%1").arg(feed)});
        QCOMPARE(m_grid->index(1, feed).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m_grid->index(1, feed).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Vorschub negativ: die Bögen davor und danach überschneiden sich "
                                "um 70 mm. So ist das Rohr nicht biegbar."));
        // Every other cell keeps its tooltip: its own text.
        for (int r = 0; r < m_grid->rowCount(); ++r)
            for (int c = 0; c < m_grid->columnCount(); ++c)
                if (r != 1 || c != feed)
                    QCOMPARE(m_grid->index(r, c).data(Qt::ToolTipRole),
                             m_grid->index(r, c).data(Qt::DisplayRole));
    }

    // The mark follows the value: a fraction of a millimetre in the user's locale, a feed of
    // 0 is no overlap, and a feed made positive loses its mark.
    void markFollowsTheStoredFeed() {
        compute({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}});
        QCOMPARE(colouredCells(), QStringList()); // feeds 50; 0; 50
        const int feed = column(QStringLiteral("Vorschub"));

        db::Cursor* view = m_window->workingView();
        QVERIFY(view->moveTo(2));
        QVERIFY(view->setValue(QStringLiteral("mzb"), -0.25));
        QVERIFY(view->update());
        QCOMPARE(colouredCells(), QStringList{QStringLiteral("2/%1").arg(feed)});
        QVERIFY(m_grid->index(2, feed)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral(" um 0,25 mm.")));

        QVERIFY(view->setValue(QStringLiteral("mzb"), 12.5));
        QVERIFY(view->update());
        QCOMPARE(colouredCells(), QStringList());
    }
};

QTEST_MAIN(TstOverlapMark)
#include "tst_overlapmark.moc"
