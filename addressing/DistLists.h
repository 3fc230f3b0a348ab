#pragma once
// Creating, editing and deleting distribution lists.

#include "store/Message.h"

namespace addressing {

inline store::LineList DistLines;

void DistCommand();
void OpenDistList();
void SaveDistList();

} // namespace addressing
