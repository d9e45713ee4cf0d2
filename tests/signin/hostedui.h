#pragma once
// The hosted administrator window's generated widgets (kept out of the test
// source, whose includes the build would try to pair with a form of its own).
#include "ui_passtotal.h"
