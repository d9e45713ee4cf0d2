#pragma once
// The record of an electronic invoice whose claim was released without proof
// that the service holds nothing (a serial unknown for a while, the
// administrator's release): the service may take it after all, so nothing of
// it is lost. Its row as the claim left it (buyer, date, amounts, item, marks)
// is kept beside its serial in TOP_SG_RELEASED, which no list, ledger or total
// reads; the slips it named stay with the serial (TOP_SG_SERIAL_SLIP). Every
// settle asks the service about it again until the answer is definite: an
// acceptance stands the invoice again (taxinvoice/issueclaim.h), a refusal
// ends the asking.
//
//   taxinvoice/issueclaim releaseClaim (a release without proof)  -> keepReleasedRecord
//   taxinvoice/issueclaim recordOutcome (the answer)  -> readReleasedRecord, answerReleasedRecord
//   core/upgrade (the rows earlier releases kept)     -> keepReleasedRecord
//   taxinvoice/claimsettle (a settle's answer neither way) -> noteReleasedAsked
#include <QDate>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::slips {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// Column values as JSON text and back: numbers, texts, dates and NULL keep
// their kind. Names not of our own shape are dropped on reading.
QJsonArray columnValuesJson(const QStringList& columns, const db::Row& row);
ColumnValues columnValuesFrom(const QString& json);

// TOP_SG_RELEASED.SG_ANSWER: none yet (asked at every settle), or the
// service's definite answer.
namespace ReleasedAnswer {
inline const QString Accepted = QStringLiteral("ACCEPTED");
inline const QString Refused = QStringLiteral("REFUSED");
}  // namespace ReleasedAnswer

struct ReleasedRecord {
    QString serial;
    int key = 0;          // the row the serial was drawn for
    bool ownRow = false;  // an invoice row of its own (gone); else a slip's own invoice
    int customerKey = 0;
    QDate date;
    double supply = 0, vat = 0, total = 0;
    QString item;
    ColumnValues row;  // every column as the claim left it
    QString answer;    // ReleasedAnswer, empty while asked
};

// Inside tr, before the release changes or deletes row key: the row kept under
// serial, once (a record kept already stays as it is). False when the row is
// not there.
bool keepReleasedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial, int key,
                        bool ownRow);
// Inside tr, the record locked; nullopt when none was kept.
std::optional<ReleasedRecord> readReleasedRecord(db::Connection& conn, db::Transaction& tr,
                                                 const QString& serial);
// Inside tr, for an invoice standing again as row invoiceKey: of the slips
// serial named (TOP_SG_SERIAL_SLIP), each free one of customerKey (or of a
// branch under it) covered by it again, its history row made where missing;
// those another invoice holds now (slip, that invoice) and the rest (gone,
// moved to another customer) left as they are.
struct CoveredAgain {
    int covered = 0;
    int left = 0;
    std::vector<std::pair<int, int>> heldBy;
};
CoveredAgain coverNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                             int customerKey, int invoiceKey);

// Inside tr: the service's definite answer, and for an acceptance the row the
// invoice stands as again.
void answerReleasedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial,
                          const QString& answer, int standsAs = 0);

// A record of TOP_SG_RELEASED under alias that waits for the service's
// definite answer: none came and its serial is not known accepted.
QString pendingRecordSql(const QString& alias);
// Of those, the ones the settles still ask about.
QString askedRecordSql(const QString& alias);
// How long the service may answer that it does not know a record's serial
// before the settles stop asking; and how many records one settle asks.
inline constexpr int kStopAskingDays = 31;
inline constexpr int kReleasedAskedPerSettle = 50;

// A record asked no more, as the box names it for checking at the service.
struct StoppedAsking {
    QString serial;
    QString buyer;  // the customer's name
    QDate date;
    double total = 0;
};
// Inside tr, after the service answered neither way about serial (unknown:
// it does not know the serial): when it was asked, and since when it has not
// known it. Once that is kStopAskingDays by the server's clock, the record
// is asked no more and returned, once.
std::optional<StoppedAsking> noteReleasedAsked(db::Connection& conn, db::Transaction& tr,
                                               const QString& serial, bool unknown);

}  // namespace vimbo::slips
