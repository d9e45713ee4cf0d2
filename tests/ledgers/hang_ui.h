#pragma once
// The dialog's generated form, for driving its widgets by name.
#include "ui_panmaehangform.h"
