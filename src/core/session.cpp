/*
 * Holds the one Session, built on the first session() call.
 */
#include "core/session.h"

namespace vimbo {

Session& session() {
    static Session s{QStringLiteral("서버날짜"), {}, {}, false, {}, {}, {}};
    return s;
}

}  // namespace vimbo
