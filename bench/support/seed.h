#pragma once
// A benchmark database: a fresh database in a temporary program folder with
// DM1 attached, seeded inside the engine with customers, products, slips of
// every money kind and their lines.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/dm1.h"
#include "core/db/fbconnection.h"

namespace vimbo::bench {

struct SeedOptions {
    int customers = 2000;
    int products = 500;
    int slips = 100000;
    int linesPerSlip = 3;         // on sales, purchases and quotations
    int bigCustomerSlips = 5000;  // slips of customer 1
    int customerSlips = 50;       // slips of customers 2, 3, ... until the slips run out
    // A customer's slips lie daysApart days apart from 2023-01-01 on, the
    // first of customer G MOD(G, firstDaySpread) days after it.
    int daysApart = 7;
    int firstDaySpread = 1;
};

struct SeedInfo {
    int customers = 0, products = 0, slips = 0, lines = 0;
    int bigCustomer = 1;      // the customer with bigCustomerSlips slips
    int typicalCustomer = 2;  // a customer with customerSlips slips
    int typicalSaleSlip = 0;  // a sale slip of the typical customer, with its lines
    double seconds = 0;       // time the seeding took
};

// Slip I (1-based) of the seed: customer 1 takes the first bigCustomerSlips,
// then each further customer customerSlips in turn (daysApart days apart). Kinds repeat every 20
// slips: 15 sales, 2 purchases, a collection, a payment and a quotation;
// sales, purchases and quotations carry linesPerSlip lines (keys
// (I - 1) * linesPerSlip + 1 ...), VAT added. Balances are left at 0: the
// first balance run makes them consistent. Key counters are moved past the
// seeded keys.
// Sweeps the seed's old versions on the way out (sweepOldVersions).
SeedInfo seedDatabase(db::Connection& conn, const SeedOptions& options = {});

// Reads the seeded tables whole once, so that the engine cleans out the old
// record versions a set-up's updates left there before anything is timed:
// else the first timed run that meets them pays for it. A benchmark that
// updates the seed further calls it again after.
void sweepOldVersions(db::Connection& conn);

// A program folder in a temporary folder with a fresh database and DM1
// attached; a signed-in user and working date in the session. With the
// environment variable VIMBO_BENCH_ASYNC_WRITES=1 the database runs without
// forced writes (commits do not wait for the disk).
// Removes folder when the benchmark program ends, also when the object that
// made it is never destroyed (the benchmarks keep their seeded world for the
// whole run).
void removeAtExit(const QString& folder);

class BenchDatabase {
  public:
    BenchDatabase();
    ~BenchDatabase();
    db::Connection& conn() { return *dm_->pFIBDatabase1; }
    TDM1& dm() { return *dm_; }
    QString dataFile() const;

  private:
    QTemporaryDir dir_;
    std::unique_ptr<TDM1> dm_;
};

}  // namespace vimbo::bench
