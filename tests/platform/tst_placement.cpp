// Where a window opens: centred over its owner, pushed back onto the screen, shrunk to fit;
// and fields sized from their font show the widest measure whole.
#include "platform/widgets/Metrics.h"
#include "platform/widgets/Placement.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest>

class TstPlacement : public QObject {
    Q_OBJECT
    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  private slots:
    // Owner and window as fractions of the screen: where the owner stands, how big the window is.
    void opensOverItsOwnerAndOnTheScreen_data() {
        QTest::addColumn<QPoint>("ownerAt");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("owner in the middle") << QPoint(200, 150) << QSize(200, 100) << false;
        QTest::newRow("owner at the right edge")
            << QPoint(area().right() - 100, 100) << QSize(300, 200) << false;
        QTest::newRow("owner at the bottom")
            << QPoint(50, area().bottom() - 60) << QSize(300, 200) << true;
        QTest::newRow("taller than the screen")
            << QPoint(100, 100) << QSize(200, area().height() + 400) << false;
    }
    void opensOverItsOwnerAndOnTheScreen() {
        QFETCH(QPoint, ownerAt);
        QFETCH(QSize, size);
        QFETCH(bool, fixed);
        QWidget owner;
        owner.setGeometry(QRect(ownerAt, QSize(240, 200)));
        QWidget window;
        if (fixed)
            window.setFixedSize(size);
        else
            window.resize(size);
        widgets::placeOver(&window, &owner);

        const QRect placed = window.frameGeometry();
        QVERIFY2(area().contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        // As near the owner's centre as the screen allows.
        const QPoint wanted = owner.geometry().center();
        const QPoint got = placed.center();
        const bool pushedX = placed.left() == area().left() || placed.right() == area().right();
        // Placing keeps room for a title bar below the window's top edge.
        const bool pushedY =
            placed.top() == area().top() || placed.bottom() + 30 >= area().bottom();
        if (!pushedX) QVERIFY(qAbs(got.x() - wanted.x()) <= 1);
        if (!pushedY) QVERIFY(qAbs(got.y() - wanted.y()) <= 30); // room left for a title bar
        if (fixed) QCOMPARE(window.size(), size);
    }

    void withoutOwnerInTheMiddleOfTheScreen() {
        QWidget window;
        window.resize(300, 200);
        widgets::placeOver(&window, nullptr);
        QVERIFY(qAbs(window.frameGeometry().center().x() - area().center().x()) <= 1);
        QVERIFY(area().contains(window.frameGeometry()));
    }

    // The room a line edit gives its text, as the style lays it out, holds the text whole.
    void fieldWidthShowsTheTextWhole_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("16 pt") << 16;
    }
    void fieldWidthShowsTheTextWhole() {
        QFETCH(int, pointSize);
        QLineEdit edit;
        QFont font = edit.font();
        font.setPointSize(pointSize);
        edit.setFont(font);
        edit.setFixedWidth(widgets::fieldWidth(&edit, widgets::kWidestMeasure));
        edit.setText(widgets::kWidestMeasure);
        QStyleOptionFrame option;
        option.initFrom(&edit);
        option.rect = QRect(QPoint(0, 0), QSize(edit.width(), edit.sizeHint().height()));
        option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
        const QRect room =
            edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
        // QLineEdit keeps 2 px free on either side of its text.
        QVERIFY(room.width() - 2 * 2 >= edit.fontMetrics().horizontalAdvance(edit.text()));
    }
};

QTEST_MAIN(TstPlacement)
#include "tst_placement.moc"
