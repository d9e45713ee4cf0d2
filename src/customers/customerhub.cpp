#include "customers/customerhub.h"

namespace vimbo::customers {

CustomerHub& customerHub() {
    static CustomerHub hub;
    return hub;
}

}  // namespace vimbo::customers
