#pragma once
// What the window and list benchmarks share: one application, a seeded
// database that lives for the whole run, and the page-write counters.
#include <QApplication>
#include <vector>

#include "support/seed.h"

namespace vimbo::bench {

// The benchmark program's one application, made on first use.
QApplication& app();

// A seeded database with messages answered silently (yes to every question).
// A benchmark derives from it for its own set-up after the seed.
struct World {
    explicit World(const SeedOptions& options);
    BenchDatabase db;
    SeedInfo info;
};

// Every customer of a seeded database walked once, as a shop's balances
// stand (World does it after its seed).
void walkSeededShop(db::Connection& conn);

// Synchronous page writes so far, read in a fresh snapshot: of the whole
// database (every attachment, also the server's own) ...
qint64 databasePageWrites(db::Connection& conn);
// ... or of this attachment only, when other attachments write meanwhile.
qint64 attachmentPageWrites(db::Connection& conn);

// Pages this attachment has fetched so far (read from the page cache or the
// disk), in a fresh snapshot: what a statement reads, beside its time.
qint64 attachmentPageFetches(db::Connection& conn);

// Transactions the database has started so far, the read's own included.
qint64 transactionsStarted(db::Connection& conn);

// The database's page writes and transactions and this attachment's page
// fetches, read in one snapshot and one transaction: each read is a commit of
// its own, which the next commit writes out with its pages.
struct IoCounters {
    qint64 pageWrites = 0;
    qint64 transactions = 0;  // the read's own included
    qint64 fetches = 0;       // this attachment's page fetches
};
IoCounters databaseCounters(db::Connection& conn);

double median(std::vector<double> values);

// A sale header of the customer dated 2030-01-01, still being written, with
// one line of product 1 under key header (the line's key too), in place of
// any slip of that key.
void writeOneLineSale(db::Connection& conn, int header, int customer);

}  // namespace vimbo::bench
