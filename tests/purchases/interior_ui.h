#pragma once
// The interior quotation editor's generated form, for driving its widgets by name.
#include "ui_geuninform2.h"
