#pragma once
// What the main window hands the customer window it shows as its sub-screen
// (PresetTarget<...>): the window is built in a library above this one.
#include <QString>

#include "core/ui/windowregistry.h"

namespace vimbo::ui {

// The money book's jump: the slip search runs on this slip number.
struct SlipNumberSearch {
    QString number;
};

// Every customer listed again ("전체"), after the balances were recomputed.
struct ListAllCustomers {};

}  // namespace vimbo::ui
