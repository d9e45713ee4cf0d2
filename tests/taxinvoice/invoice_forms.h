#pragma once
// The invoice windows' generated forms, for driving their widgets by name.
#include "ui_saegummiforma.h"
#include "ui_panmaeoutsaegumjjform.h"
#include "ui_mainsaegumprintform.h"
#include "ui_mainsaegumprintjjform.h"
#include "ui_mainsaegumform.h"
#include "ui_mainsaegumjjform.h"
#include "ui_saegumsearchform.h"
