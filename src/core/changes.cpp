#include "core/changes.h"

#include "core/db/fbconnection.h"

namespace vimbo {

ChangeNotifier& changes() {
    static ChangeNotifier notifier;
    return notifier;
}

void afterCommit(db::Transaction& tr, std::function<void()> tell) { tr.onCommit(std::move(tell)); }

}  // namespace vimbo
