// One range per measure: every figure of the list is a column of its table;
// a typed number field takes the range of the column it is bound to (a
// pallet count the quantities', a discount the percentages', a credit limit
// the amounts'), writes what is within it and refuses the rest naming the
// field, as the post of the same column would.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/storedfigures.h"
#include "core/ui/formkit.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

TEST(StoredFigures, EveryFigureIsAColumnOfItsTable) {
    test::TestDb db;
    for (const auto& [table, column] : storedFigureColumns()) {
        SCOPED_TRACE((table + QLatin1Char('.') + column).toStdString());
        const db::QueryResult r = db.conn().select(
            QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                           "AND RDB$FIELD_NAME = ?"),
            {table, column});
        EXPECT_EQ(r.rows.at(0).at(0).toInt(), 1);
    }
}

TEST(StoredFigures, ATypedFieldTakesTheRangeOfItsColumn) {
    test::ensureApp("stored_figures");
    test::TestDb db;
    test::MessageRecorder messages;
    db.conn().execute(
        QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, '가')"));
    db.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN) VALUES (1, 1, 6)"));
    db.conn().execute(
        QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME) VALUES (1, '나')"));
    const struct {
        const char* dataset;
        const char* column;
        const char* label;
        const char* largest;  // typed and written
        const char* past;     // refused, the value before kept
        const char* refusal;
    } cases[] = {
        {"PanTop_Query1", "TOP_N_1", "입고", "999,999,999", "1,000,000,000",
         "'입고': 999,999,999를 넘는 수량은 입력할 수 없습니다."},
        {"Go_Query1", "DAMDANGHAISA", "할인", "-1,000", "1,000.5",
         "'할인': 1,000%를 넘는 비율은 입력할 수 없습니다."},
        {"Go_Query1", "TOTAL_YEISIN_PAY", "여신한도", "999,999,999,999", "1,000,000,000,000",
         "'여신한도': 999,999,999,999원을 넘는 금액은 입력할 수 없습니다."},
        {"Jae_Q1", "MAECHULDANGA_PRO", "매출%", "1,000", "1,001",
         "'매출%': 1,000%를 넘는 비율은 입력할 수 없습니다."},
        {"Jae_Q1", "HEUNJAEGO", "현재재고", "-999,999,999", "-1,000,000,000",
         "'현재재고': 999,999,999를 넘는 수량은 입력할 수 없습니다."},
        // A running balance keeps no range of its own: the amounts' is the field's.
        {"PanTop_Query1", "T28N1", "누적잔액", "999,999,999,999", "1,000,000,000,000",
         "'누적잔액': 999,999,999,999원을 넘는 금액은 입력할 수 없습니다."},
    };
    // The slips follow the customer chosen.
    db::Dataset& customers = *db.dm().dataset(QStringLiteral("Go_Query1"));
    customers.open();
    ASSERT_TRUE(customers.locate(QStringLiteral("GOGAEKCOUNT"), 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        db::Dataset& ds = *db.dm().dataset(QString::fromLatin1(c.dataset));
        if (!ds.isOpen()) ds.open();
        ASSERT_FALSE(ds.isEmpty());
        QWidget form;
        auto* grid = new QGridLayout(&form);
        auto* edit = new QLineEdit(&form);
        grid->addWidget(new QLabel(QString::fromUtf8(c.label), &form), 0, 0);
        grid->addWidget(edit, 0, 1);
        ui::FieldBinder binder(&ds, &form);
        binder.bindNumber(edit, QString::fromLatin1(c.column), QStringLiteral("#,##0.##"));
        form.show();
        const QString column = QString::fromLatin1(c.column);

        messages.messages.clear();
        edit->clear();
        test::typeKeys(edit, QString::fromUtf8(c.largest));
        emit edit->editingFinished();
        QString plain = QString::fromUtf8(c.largest);
        plain.remove(QLatin1Char(','));
        EXPECT_EQ(ds.value(column).toDouble(), plain.toDouble());
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join(' ').toStdString();

        edit->clear();
        test::typeKeys(edit, QString::fromUtf8(c.past));
        emit edit->editingFinished();
        EXPECT_EQ(ds.value(column).toDouble(), plain.toDouble());
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0], QString::fromUtf8(c.refusal));
        ds.cancel();
    }
}
