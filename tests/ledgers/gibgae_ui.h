#pragma once
// The statement window's generated form, for driving its widgets by name.
#include "ui_panmaegibgaeform.h"
