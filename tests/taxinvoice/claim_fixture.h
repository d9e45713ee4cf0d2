#pragma once
// The world of the claim and issue-path tests: customers that are their own
// head office, each with two available sales of May 2024, the shop's account
// as the stand-in knows it, and the issue paths over them (slip-bound,
// electronic and paper consolidation, electronic and paper batch).
#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "consolidation_basis.h"
#include "core/error.h"
#include "core/session.h"
#include "core/slips/invoicemarks.h"
#include "customers/customer_fixture.h"
#include "standin_fixture.h"
#include "taxinvoice/batchissue.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/consolidation.h"
#include "taxinvoice/electronicinvoice.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::test::claims {

using namespace vimbo::taxinvoice;

inline const QDate kFrom(2024, 5, 1), kTo(2024, 5, 31), kIssue(2024, 5, 31);

// What f throws the user, empty when it throws nothing.
inline QString refusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.userMessage().isEmpty() ? QStringLiteral("?") : e.userMessage();
    }
    return {};
}

// Invoice rows and history rows the program adds take keys from `first` on,
// above the slips the tests write by key.
inline void keysFrom(db::Connection& c, int first = 5000) {
    c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME IN "
                             "('PANMAETOP', 'TOP_SG_HISTORY')"),
              {first});
}

inline Account shopAccount() {
    Account a;
    a.supplier.saupno = QStringLiteral("214-86-12345");
    a.supplier.sangho = QStringLiteral("(주)한빛상사");
    a.supplier.id = EdiStandIn::kId;
    a.supplier.email = QStringLiteral("tax@hanbit.kr");
    a.password = EdiStandIn::kPassword;
    a.companyKey = 7;
    return a;
}

// An available sale of the customer (under headOffice) with one line.
inline void addSale(db::Connection& c, int key, int customer, int headOffice, const QDate& date,
                    double supply = 10000, double vat = 1000) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, "
                             "SAEGUM_PRINT, NCACHE, PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, 5, "
                             "'판 매', ?, ?, ?, ?, ?, '세별도', '0', 0, '사과', '관리자')"),
              {key, customer, headOffice, date, supply, vat, supply + vat, supply + vat});
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT) "
                             "VALUES (?, ?, 1, '사과', ?, ?, ?)"),
              {key * 10, key, date, customer, headOffice});
}

// A customer that is its own head office, with two available sales of May
// (the 2nd and the 3rd), each of the given supply and VAT with one line.
inline void addGroup(db::Connection& c, int customer, int firstSlip, double supply = 10000,
                     double vat = 1000) {
    test::insertCustomer(c, customer, QStringLiteral("거래처%1").arg(customer),
                         {{"GG_SG_GG_N", 1},
                          {"GG_SG_M_GOGAEKCOUNT", customer},
                          {"SAUPNO", QStringLiteral("123-45-67890")},
                          {"NAME2", QStringLiteral("buyer@example.com")}});
    for (int n = 0; n < 2; ++n)
        addSale(c, firstSlip + n, customer, customer, QDate(2024, 5, 2 + n), supply, vat);
}

inline ElectronicInvoice electronic(int customer, bool standalone, int slip = 0) {
    ElectronicInvoice in;
    in.standalone = standalone;
    in.customerKey = customer;
    in.slipKey = slip;
    in.doc.writeDate = QStringLiteral("2024-05-31");
    in.doc.buyer.number = QStringLiteral("123-45-67890");
    in.doc.buyer.name = QStringLiteral("거래처%1").arg(customer);
    in.doc.buyer.email = QStringLiteral("buyer@example.com");
    in.doc.item = QStringLiteral("사과 외 1건");
    in.doc.supply = 20000;
    in.doc.vat = 2000;
    in.total = 22000;
    return in;
}

// A slip-bound invoice as its form was filled from the slip as it stands.
inline ElectronicInvoice filledFrom(db::Connection& c, ElectronicInvoice in) {
    in.slipAsFilled = readSlipIdentity(c, in.slipKey);
    return in;
}

// The consolidated forms with the slips they cover and nothing summed.
inline ElectronicInvoice electronicCovering(int customer, std::vector<int> slips) {
    ElectronicInvoice in = electronic(customer, true);
    in.batch = true;
    in.periodFrom = kFrom.toString(Qt::ISODate);
    in.periodTo = kTo.toString(Qt::ISODate);
    in.coveredSlips = std::move(slips);
    return in;
}
inline PaperSalesInvoice paperCovering(int customer, std::vector<int> slips, const QString& item) {
    PaperSalesInvoice in;
    in.customerKey = customer;
    in.date = kIssue;
    in.item = item;
    in.supply = 20000;
    in.vat = 2000;
    in.total = 22000;
    in.consolidated = true;
    in.periodFrom = kFrom.toString(Qt::ISODate);
    in.periodTo = kTo.toString(Qt::ISODate);
    in.coveredSlips = std::move(slips);
    return in;
}

// The consolidated forms of the given slips as "일괄집계" read them.
inline ElectronicInvoice electronicConsolidation(db::Connection& c, int customer,
                                                 std::vector<int> slips) {
    ElectronicInvoice in = electronicCovering(customer, slips);
    in.basis = test::basisOf(c, customer, slips);
    return in;
}
inline PaperSalesInvoice paperConsolidation(db::Connection& c, int customer, std::vector<int> slips,
                                            const QString& item) {
    PaperSalesInvoice in = paperCovering(customer, slips, item);
    in.basis = test::basisOf(c, customer, slips);
    return in;
}

// "일괄집계" of the customer's May, for the electronic or the paper form.
inline ConsolidationResult consolidated(db::Connection& c, int customer, bool electronicForm) {
    ConsolidationRequest q;
    q.customerKey = customer;
    q.from = kFrom;
    q.to = kTo;
    q.invoiceKind = QStringLiteral("1");
    q.electronic = electronicForm;
    return consolidate(c, q);
}

// The electronic form as "일괄집계" filled it.
inline ElectronicInvoice electronicFrom(const ConsolidationResult& r, int customer) {
    ElectronicInvoice in = electronicCovering(customer, r.keys);
    in.doc.item = r.item;
    in.doc.supply = r.supply;
    in.doc.vat = r.vat;
    in.total = r.total;
    in.basis = r.basis;
    return in;
}

// The paper form as "일괄집계" filled it.
inline PaperSalesInvoice paperFrom(const ConsolidationResult& r, int customer) {
    PaperSalesInvoice in = paperCovering(customer, r.keys, r.item);
    in.supply = r.supply;
    in.vat = r.vat;
    in.total = r.total;
    in.basis = r.basis;
    return in;
}

inline BatchRequest batchRequest(bool electronicBatch) {
    BatchRequest q;
    q.from = kFrom;
    q.to = kTo;
    q.issueDate = kIssue;
    q.electronic = electronicBatch;
    return q;
}

inline std::optional<BatchRow> batchRowOf(db::Connection& c, bool electronicBatch, int customer) {
    for (const BatchRow& r : buildBatchList(c, batchRequest(electronicBatch)).rows)
        if (r.customerKey == customer) return r;
    return std::nullopt;
}

inline int scalarInt(db::Connection& c, const QString& sql, const db::Params& p = {}) {
    return c.scalar(sql, p).toInt();
}

inline int historyRows(db::Connection& c, int slip) {
    return scalarInt(c,
                     QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY WHERE "
                                    "TOP_SG_PANMAE_TOP_COUNT = ?"),
                     {slip});
}

inline QVariant column(db::Connection& c, int key, const char* name) {
    return c.scalar(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(name),
                    {key});
}

// The invoices standing for a customer's slips: its own invoice rows and the
// slips issued as their own electronic invoice.
inline int issuedDocuments(db::Connection& c, int customer, int firstSlip) {
    return scalarInt(c,
                     QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                    "SAEGUM_PRINT = '1' AND (JUNPU_GUBUN IN (16, 18) OR "
                                    "(PANMAE_TOP_COUNT IN (?, ?) AND SAEGUM_CODE_GUBUN = 18))"),
                     {customer, firstSlip, firstSlip + 1});
}

// A claim released or refused for certain: its invoice row is gone and its
// serial, released, keeps the slips it named (slips, in any order).
inline void expectReleasedRowGone(db::Connection& c, int key, const QString& serial,
                                  std::vector<int> slips) {
    EXPECT_TRUE(column(c, key, "PANMAE_TOP_COUNT").isNull()) << key;
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT SG_STATE FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"),
                       {serial})
                  .toString(),
              SendState::Released);
    std::vector<int> named;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT SG_SLIP FROM TOP_SG_SERIAL_SLIP WHERE SG_SERIALNUM = ? "
                                 "ORDER BY SG_SLIP"),
                  {serial})
             .rows)
        named.push_back(r[0].toInt());
    std::sort(slips.begin(), slips.end());
    EXPECT_EQ(named, slips) << serial.toStdString();
}

// Every serial the service took is in the books once, as issued.
inline void expectEachRecordedAccepted(db::Connection& c, const QStringList& serials) {
    for (const QString& serial : serials) {
        EXPECT_EQ(scalarInt(c,
                            QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                           "TOP_SG_SERIALNUM = ? AND TOP_SG_SEND_STATE = ?"),
                            {serial, SendState::Accepted}),
                  1)
            << serial.toStdString();
    }
}

// The issue of in left "전송확인 필요": a service that took it answered no,
// and its journal is its own, so no later stand-in knows the serial.
inline IssueResult unclearIssue(db::Connection& c, ElectronicInvoice in) {
    EdiStandIn unclear({{"falseAfterAccept", true}});
    EXPECT_TRUE(unclear.started());
    const IssueResult r = issueElectronicInvoice(c, shopAccount(), in, platform::quietWait);
    EXPECT_EQ(r.status, IssueResult::Status::Unsettled) << r.message.toStdString();
    return r;
}

// That claim released by the administrator, its ceiling long past and the
// service not knowing its serial: released without proof, its record waits
// for the service's answer.
inline void releaseUnknownClaim(db::Connection& c, const IssueResult& r) {
    EdiStandIn unknown({{"stateAnswer", "E404"}});
    ASSERT_TRUE(unknown.started());
    // As if the claim's ceiling were eleven minutes ago.
    c.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 WHERE "
                             "SG_SERIALNUM = ?"),
              {r.serial});
    const bool administrator = std::exchange(session().administrator, true);
    EXPECT_EQ(checkRelease(c, shopAccount(), r.key, platform::quietWait).status,
              ReleaseCheck::Status::Ask);
    EXPECT_TRUE(releaseByAdministrator(c, r.key, r.serial).released);
    session().administrator = administrator;
}

}  // namespace vimbo::test::claims
