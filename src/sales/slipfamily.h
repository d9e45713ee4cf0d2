#pragma once
// Which editor a slip belongs to, for the engine routines the editors share
// (the slip close, the line save): each family has its own totals and rules.
namespace vimbo::sales {

enum class SlipFamily { Sale, Purchase };

}  // namespace vimbo::sales
