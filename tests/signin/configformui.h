#pragma once
// The settings window's generated widgets, which the window tests drive by name.
#include "ui_configform.h"
