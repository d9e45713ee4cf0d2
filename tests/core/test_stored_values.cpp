// The one equality of stored values, the particles of the refusals, and what a
// save of the data module's datasets writes and tells on a real database with
// a second PC: the stamps of a save go together, and a refusal names the
// record as its window shows it and the item by its caption.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <functional>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/sinceread.h"
#include "core/particles.h"
#include "core/shownnames.h"
#include "customers/test_hub_fixture.h"

using namespace vimbo;

namespace {

// Without a time this is midnight, the value a plain date is compared with below.
QVariant at(int y, int m, int d, int hh = 0, int mm = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

}  // namespace

// Each row pairs two values with the answer expected of sameStoredValue, the test by which a
// difference counts as a change or not.
TEST(StoredValues, OneEqualityForBytesTextNumbersDatesAndEmpty) {
    // Both have the same length and the same first two bytes, so only a comparison of the whole
    // content tells them apart.
    const QByteArray seal1("BM\x01\x02\x03", 5), seal2("BM\x09\x08\x07", 5);
    // Empty text and empty bytes equal NULL, but zero does not. A plain date against a date with
    // time compares the day alone, while two values with times compare the times too. The equality
    // is therefore not transitive: 10 May equals both 09:00 and 10:00 of that day, which differ
    // from each other.
    const struct {
        const char* what;
        QVariant a, b;
        bool same;
    } cases[] = {
        {"two pictures", seal1, seal2, false},
        {"the same picture", seal1, QByteArray(seal1), true},
        {"a picture and none", seal1, QVariant(), false},
        {"no bytes and NULL", QByteArray(), QVariant(), true},
        {"an empty text and NULL", QString(), QVariant(QMetaType(QMetaType::QString)), true},
        {"an empty text and no value", QStringLiteral(""), QVariant(), true},
        {"a text and NULL", QStringLiteral("메모"), QVariant(), false},
        {"texts differing in a blank", QStringLiteral("메모 "), QStringLiteral("메모"), false},
        {"zero and NULL", 0.0, QVariant(), false},
        {"an int and a double", 7, 7.0, true},
        {"a number typed as text", QStringLiteral("130"), 130.0, true},
        {"a text that is no number", QStringLiteral("abc"), 0.0, false},
        {"two amounts", 1000.0, 1000.5, false},
        {"a date and its midnight", QDate(2024, 5, 10), at(2024, 5, 10), true},
        {"a date and a time that day", QDate(2024, 5, 10), at(2024, 5, 10, 9, 30), true},
        {"a date and the next day", QDate(2024, 5, 10), at(2024, 5, 11), false},
        {"two times of a day", at(2024, 5, 10, 9), at(2024, 5, 10, 10), false},
        {"a date and its text", QStringLiteral("2024-05-10"), QDate(2024, 5, 10), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked in both orders, since the two sides often have different types and the answer must
        // not depend on which one comes first.
        EXPECT_EQ(db::sameStoredValue(c.a, c.b), c.same);
        EXPECT_EQ(db::sameStoredValue(c.b, c.a), c.same) << "not symmetric";
    }
}

TEST(StoredValues, ParticlesFollowTheLastSyllableAndRefusalsReadAsKorean) {
    // The particle depends on whether the last sound read aloud ends in a consonant. Digits and
    // letters count as spoken: 2 is 이 and takes 를, 30 is 삼십 and takes 을, M is 엠 and takes 을. A
    // closing quote is passed over, so '새우깡' is judged by 깡.
    const struct {
        const char* word;
        const char* object;
        const char* topic;
    } words[] = {
        {"전표 240510-2", "를", "는"},
        {"전표 240510-30", "을", "은"},
        {"거래처 '가나상사'", "를", "는"},
        {"2024-05-10 지출 30,000원", "을", "은"},
        {"전용양식지 도장", "을", "은"},
        {"이 자료", "를", "는"},
        {"제품(상품) '새우깡'", "을", "은"},
        {"통장 'PC'", "를", "는"},
        {"계정 M", "을", "은"},
    };
    for (const auto& w : words) {
        const QString word = QString::fromUtf8(w.word);
        SCOPED_TRACE(w.word);
        EXPECT_EQ(particleAfter(word, Particle::Object), QString::fromUtf8(w.object));
        EXPECT_EQ(particleAfter(word, Particle::Topic), QString::fromUtf8(w.topic));
    }

    // Two callbacks supply the wording: one names the record, the other gives a column's caption,
    // or an empty text when it has none.
    db::ShownAs shown;
    shown.record = [] { return QStringLiteral("전표 240510-2"); };
    shown.title = [](const QString& column) {
        return column == QLatin1String("GITANAME2") ? QStringLiteral("전표메모") : QString();
    };
    const QString refused = db::changedSinceReadMessage(
        shown, {{QStringLiteral("GITANAME2"), QStringLiteral("다른 PC 메모")}});
    EXPECT_TRUE(refused.startsWith(QStringLiteral(
        "[저장실패] 이 창에서 전표 240510-2를 고치는 동안 다른 PC에서 같은 항목(전표메모)을 "
        "고쳐 저장했습니다.")))
        << refused.toStdString();
    // Without a caption the item is still told, in a sentence of its own.
    const QString untitled =
        db::changedSinceReadMessage(db::ShownAs{}, {{QStringLiteral("X_COLUMN"), 1}});
    EXPECT_TRUE(
        untitled.contains(QStringLiteral("이 창에서 이 자료를 고치는 동안 다른 PC에서 "
                                         "이 창이 고친 항목을 고쳐")))
        << untitled.toStdString();
    EXPECT_TRUE(db::rowGoneMessage(QStringLiteral("거래처 '가나상사'"))
                    .startsWith(QStringLiteral("[ 자료없음 ] 거래처 '가나상사'는 다른 PC에서")));
    // Matches the undecided double forms such as 을(를) or 은(는). None may appear, because the
    // particle has to be chosen from the word before it.
    static const QRegularExpression both(QStringLiteral("[을은이와]\\([를는가과]\\)"));
    for (const QString& text : {refused, untitled, db::rowGoneMessage(QStringLiteral("전표 1"))})
        EXPECT_FALSE(both.match(text).hasMatch()) << text.toStdString();
}

TEST(StoredValues, ARecordIsNamedAsItsWindowShowsIt) {
    // The lambda keeps its own copy of the map, so the temporary passed in may go away. A column
    // not listed yields an invalid QVariant, like a row without that value.
    const auto row = [](QVariantMap values) {
        return db::ValueOf([values](const QString& c) { return values.value(c); });
    };
    // A slip that has a number is named by it alone, although kind and date are given as well.
    EXPECT_EQ(shownSlip(row({{"PANMAE_TOP_JUNPU_NAME", "240510-2"},
                             {"JUNPU_GUBUN", 5},
                             {"PANMAEDATE", QDate(2024, 5, 10)}})),
              QStringLiteral("전표 240510-2"));
    // A collection shows no number: its date, kind and what it collected.
    EXPECT_EQ(shownSlip(row({{"JUNPU_GUBUN", 3},
                             {"JUNPU_GUBUN_S", "수 금"},
                             {"PANMAEDATE", at(2024, 5, 10)},
                             {"IBGUMPAY", 30000.0},
                             {"PANMAEPAY", 0.0}})),
              QStringLiteral("2024-05-10 수금 30,000원"));
    // The number 240510-9 is present but not shown: a money entry is named by date, kind and
    // amount. The amount comes from MAEIB_MISU_PAY as IBGUM_PAY1 is zero, and the blank inside 지 출
    // is dropped.
    EXPECT_EQ(shownMoneyEntry(row({{"SUIB_JICHUL_GUBUN_S", "지 출"},
                                   {"PANMAEDATE", at(2024, 5, 10)},
                                   {"IBGUM_PAY1", 0.0},
                                   {"MAEIB_MISU_PAY", 1234567.0},
                                   {"PANMAE_TOP_JUNPU_NAME", "240510-9"}})),
              QStringLiteral("2024-05-10 지출 1,234,567원"));
    // The trailing blank of the stored name is trimmed for display, although sameStoredValue
    // counts such a blank as a difference.
    EXPECT_EQ(shownRecord(QStringLiteral("GOGAEK"), row({{"GOGAEKNAME", "가나상사 "}})),
              QStringLiteral("거래처 '가나상사'"));
    EXPECT_EQ(itemTitle(QStringLiteral("SYSUSER"), QStringLiteral("SYS_IMAGE_1")),
              QStringLiteral("전용양식지 도장"));
}

// Each dataset the windows save a row through, against another PC: its stamps
// alone or with another item leave this PC's save stamped whole (who, how,
// when), never the other PC's user beside this PC's time; the same item is
// refused naming the record as the window shows it and the item by its
// caption; a row deleted is told by the same name.
namespace {

// A test walks through cases(): open() reads the row and starts the edit, other() changes the same
// row over a second connection, and the post then meets that change. stored() tells what ended up
// in the table.
class DatasetSaves : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("가나상사"));
        h.addSlip(60, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
        // The shown number is what the refusal must name the slip by.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = '240510-60' WHERE "
                           "PANMAE_TOP_COUNT = 60"));
        // An expense entry without a customer. Its date, kind and the 30000 in MAEIB_MISU_PAY make
        // up the name expected for it, 2024-05-12 지출 30,000원.
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
            "SUIB_JICHUL_GUBUN_S, PANMAEDATE, PAY_T_NAME_S, PAY_GRUB_NAME_S, MAEIB_MISU_PAY, "
            "IBGUM_PAY1) VALUES (61, 0, 2, '지 출', '지 출', '2024-05-12', '경비', '식대', 30000, "
            "0)"));
        // Each row as this PC saved it last.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET LOGIN_NAME = '관리자', DATA_EDIT_GUBUN = '수정', "
                           "DATA_EDIT_DATE = '2024-05-10', DATA_EDIT_TIME = '09:00:00'"));
        // User and mark already equal what this PC's next save writes. A save that wrote only
        // columns differing from the row as read would skip them and leave the other PC's user in
        // place, which is the mix the stamp test looks for.
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET LOGIN_NAME = '관리자', DATA_EDIT_GUBUN = '수정', "
                           "DATA_EDIT_DATE = '2024-05-10', DATA_EDIT_TIME = '09:00:00'"));
    }

    // One dataset with the row to edit in it. naming and title are the record name and item
    // caption that the messages must contain.
    struct Case {
        const char* dataset;
        QString table, keyColumn;
        int key;
        const char* item;   // what the clerk changes
        const char* other;  // another item the other PC changes
        QString naming, title;
    };

    std::vector<Case> cases() const {
        const QString slips = QStringLiteral("PANMAETOP"),
                      slipKey = QStringLiteral("PANMAE_TOP_COUNT");
        // The customer last: its slip is found through it.
        return {
            {"PanTop_Query1", slips, slipKey, 60, "GITANAME2", "GITANAME1",
             QStringLiteral("전표 240510-60"), QStringLiteral("전표메모")},
            {"Pay_Query1", slips, slipKey, 61, "GITANAME1", "BANK_NAME_S1",
             QStringLiteral("2024-05-12 지출 30,000원"), QStringLiteral("참고사항")},
            {"Go_Query1", QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"), 1, "TEL1", "FAX",
             QStringLiteral("거래처 '가나상사'"), QStringLiteral("대표전화")},
        };
    }

    // Brings the dataset to the row as stored now and leaves it in edit. Call it before other():
    // the edit has to begin from the row as it was before the other PC's change, or there is no
    // conflict to meet.
    db::Dataset& open(const Case& c) {
        db::Dataset& ds = h.ds(c.dataset);
        // Slip 60 and the customer are reached by choosing customer 1. Entry 61 belongs to
        // customer 0, so its dataset is closed and opened again instead, which also reads it
        // afresh on a second pass.
        if (c.table == QLatin1String("GOGAEK") || c.key == 60) {
            h.chooseCustomer(1);
        } else {
            ds.close();
            ds.open();
        }
        EXPECT_TRUE(ds.locate(c.keyColumn, c.key));
        ds.edit();
        return ds;
    }

    // Reads with a query of its own, past the dataset, so a value still waiting in the edit is not
    // mistaken for a saved one.
    QVariant stored(const Case& c, const char* column) {
        return h.conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(QLatin1String(column), c.table, c.keyColumn),
                               {c.key});
    }

    // The assignments are SQL text placed after SET, so one call can change several columns; only
    // the key is bound.
    void other(const Case& c, const QString& assignments) {
        h.t.secondConnection()->execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(c.table, assignments, c.keyColumn),
            {c.key});
    }

    // GoogleTest builds a new fixture for each test, so rows deleted in one test are there again
    // in the next.
    test::HubDb h;
};

}  // namespace

TEST_F(DatasetSaves, TheStampsOfASaveGoTogether) {
    for (const Case& c : cases()) {
        // The second pass works on the row the first one saved. The pass number in the typed text,
        // 0 or 1, keeps the second save a real change.
        for (const bool withItem : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.dataset << (withItem ? ", another item too" : ""));
            db::Dataset& ds = open(c);
            ds.setValue(QString::fromLatin1(c.item),
                        QStringLiteral("이 PC 값 %1").arg(int(withItem)));
            // Comes after the edit began and before the post. It touches the stamps and perhaps
            // another item, but not the item this PC changed, so the post has to go through.
            other(c,
                  QStringLiteral("LOGIN_NAME = '다른사람', DATA_EDIT_GUBUN = '입력', "
                                 "DATA_EDIT_DATE = '2024-06-01', DATA_EDIT_TIME = '11:11:11'") +
                      (withItem ? QStringLiteral(", %1 = '다른 PC 값'").arg(c.other) : QString()));
            ds.post();
            EXPECT_EQ(stored(c, c.item).toString(),
                      QStringLiteral("이 PC 값 %1").arg(int(withItem)));
            EXPECT_EQ(stored(c, "LOGIN_NAME").toString(), QStringLiteral("관리자"))
                << "the other PC's user beside this PC's time";
            EXPECT_EQ(stored(c, "DATA_EDIT_GUBUN").toString(), QStringLiteral("수정"));
            // The save stamps the current time, which the test cannot know, so date and time are
            // only checked for not being the other PC's.
            EXPECT_NE(stored(c, "DATA_EDIT_TIME").toString(), QStringLiteral("11:11:11"));
            EXPECT_NE(stored(c, "DATA_EDIT_DATE").toDateTime().date(), QDate(2024, 6, 1));
            if (withItem) {
                // The other PC's item survives, so the save must not write back the old value it
                // had read for a column the clerk left alone.
                EXPECT_EQ(stored(c, c.other).toString(), QStringLiteral("다른 PC 값"));
            }
        }
    }
}

TEST_F(DatasetSaves, ARefusalNamesTheRecordAndTheItemAsShown) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.dataset);
        db::Dataset& ds = open(c);
        ds.setValue(QString::fromLatin1(c.item), QStringLiteral("이 PC 값"));
        // Now both PCs change the same item, which the post must refuse.
        other(c, QStringLiteral("%1 = '다른 PC 값'").arg(QLatin1String(c.item)));
        try {
            ds.post();
            // Reached only if the post returns without throwing.
            ADD_FAILURE() << "written over the other PC's change";
        } catch (const db::ChangedSinceReadError& e) {
            const QString text = e.userMessage();
            // The particle has to fit each name: 전표 240510-60 takes 을, 거래처 '가나상사' takes 를.
            EXPECT_TRUE(text.contains(withParticle(c.naming, Particle::Object) +
                                      QStringLiteral(" 고치는 동안")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("같은 항목(%1)을").arg(c.title)))
                << text.toStdString();
        }
        // After the refusal the dataset shows the other PC's value in place of the one typed here.
        EXPECT_EQ(ds.text(QString::fromLatin1(c.item)), QStringLiteral("다른 PC 값"));
        ds.cancel();

        // Deleted by the other PC: told by the same name.
        ds.edit();
        // A new value gives the post something to write, so it cannot pass for want of a change.
        ds.setValue(QString::fromLatin1(c.item), QStringLiteral("이 PC 값 2"));
        // The lines go before their slip, so none is left pointing at a deleted one. A customer
        // has no lines of its own here.
        if (c.table == QLatin1String("PANMAETOP"))
            h.t.secondConnection()->execute(
                QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {c.key});
        h.t.secondConnection()->execute(
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), {c.key});
        try {
            ds.post();
            ADD_FAILURE() << "a deleted row told as saved";
        } catch (const db::RowGoneError& e) {
            // The name is the subject of this sentence, so it takes the topic particle: 은 after
            // 240510-60, 는 after '가나상사'.
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[ 자료없음 ] ") +
                                                   withParticle(c.naming, Particle::Topic)))
                << e.userMessage().toStdString();
        }
        // Ends the edit of the deleted row before the next case opens its own.
        ds.cancel();
    }
}
