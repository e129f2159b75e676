#pragma once

// Drop-down lists filled from the option lists: positions equal the stored values.

class QComboBox;

// Empties the box, then adds the entries of the list in the UI language up to its first empty text.
void fillOptionList(QComboBox* box, int list, int uiLang);
