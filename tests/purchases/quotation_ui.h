#pragma once
// The quotation editor's generated form, for driving its widgets by name.
#include "ui_geuninform.h"
