#pragma once

// Drop-down lists filled from the option lists: positions equal the stored values.

#include "core/record/ChoiceLists.h"

#include <QString>

class QComboBox;

// Empties the box, then adds the entries of the list in the UI language up to its first empty text.
void fillOptionList(QComboBox* box, ChoiceList list, int uiLang);

// The name of a calculation type 0..15 in the UI language (0 Japanese); empty for another value.
QString calcTypeName(int type, int uiLang);
