/*
 * Gives a ledger test a HubDb with one cash account and helpers to add and read rows. The helpers
 * insert by plain SQL, so they work out no totals or balances themselves. Derived fixtures that
 * override SetUp must call this one first.
 */
#pragma once
// A real database with accounts, a customer and money rows put straight into
// it, for the ledger tests.
#include <gtest/gtest.h>

#include "customers/test_hub_fixture.h"

namespace vimbo::test {

class LedgerDb : public ::testing::Test {
  protected:
    void SetUp() override {
        // An UPDATE changes only rows that exist, so MAX_TABLE_DB must already hold both table
        // names.
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = 'PAY_BANK'"));
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME = 'PANMAETOP'"));
        addAccount(1, QStringLiteral("*금고(현금)"), QStringLiteral("*사무실내 현금"), 1, 1);
    }

    void addAccount(int key, const QString& name, const QString& number, QVariant no,
                    QVariant rank) {
        h.conn().execute(QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, "
                                        "BANK_GITA1, BANK_NO, H_COUNT) VALUES (?, ?, ?, ?, ?)"),
                         {key, name, number, no, rank});
    }

    // A money row of a customer (or of the cash book, customer 0).
    void addMoneyRow(int key, int kind, const QString& suib, const QString& bank,
                     const QString& number) {
        // Customer 0 and the date are fixed, so rows differ only in key, kind and the three texts.
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "SUIB_JICHUL_GUBUN_S, BANK_NAME_S1, BANK_NAME_S2, PANMAEDATE) "
                           "VALUES (?, 0, ?, ?, ?, ?, '2024-05-01')"),
            {key, kind, suib, bank, number});
    }

    QVariant column(const QString& table, const QString& key, int k, const QString& col) {
        // Table and column names cannot be bound as parameters, so they are pasted into the text;
        // only the key value is bound.
        return h.conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col, table, key),
                               {k});
    }
    QVariant top(int k, const char* col) {
        return column(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"), k,
                      QString::fromLatin1(col));
    }
    QVariant bank(int k, const char* col) {
        return column(QStringLiteral("PAY_BANK"), QStringLiteral("BANK_COUNT"), k,
                      QString::fromLatin1(col));
    }

    HubDb h;
    MessageRecorder messages;
};

}  // namespace vimbo::test
