#pragma once
// Another PC on a second attachment, its change coming in while this PC's
// save waits for it: the change runs in a transaction kept open until the
// save shows that it waits (db::SaveWait::Begin), then commits, as that PC's
// own save would come in. The race is held open by that gate, never by timing.
#include <QString>
#include <functional>
#include <memory>

#include "core/db/fbconnection.h"
#include "core/db/savewait.h"
#include "support/testdb.h"

namespace vimbo::test {

class OtherPc {
  public:
    using Change = std::function<void(db::Connection&, db::Transaction&)>;

    explicit OtherPc(TestDb& t) : conn_(t.secondConnection()) {}
    ~OtherPc() {
        db::setSaveWaitHandler({});
        if (held_) held_->rollback();
    }
    OtherPc(const OtherPc&) = delete;
    OtherPc& operator=(const OtherPc&) = delete;

    // The change, held open until a save waits for it.
    void hold(const Change& change) {
        held_ = conn_->begin();
        change(*conn_, *held_);
        committed = false;
        db::setSaveWaitHandler([this](db::SaveWait e) {
            if (e != db::SaveWait::Begin || !held_) return;
            held_->commit();
            held_.reset();
            committed = true;
        });
    }
    void hold(const QString& sql) {
        hold([sql](db::Connection& c, db::Transaction& tr) { c.execute(sql, {}, &tr); });
    }
    // The change committed at once.
    void commit(const Change& change) {
        auto tr = conn_->begin();
        change(*conn_, *tr);
        tr->commit();
        committed = true;
    }

    bool committed = false;

  private:
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Transaction> held_;
};

}  // namespace vimbo::test
