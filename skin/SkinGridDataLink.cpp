/*
 * Turns the link's notifications into calls on the grid; a layout change is handled like a change
 * of the active state, and an editing change only repaints.
 */
#include "skin/SkinGridDataLink.h"

#include "skin/SkinGrid.h"

void SkinGridDataLink::ActiveChanged() { grid_.LinkActiveChanged(); }
void SkinGridDataLink::EditingChanged() { grid_.Invalidate(); }
void SkinGridDataLink::DataSetScrolled(int) { grid_.LinkScrolled(); }
void SkinGridDataLink::DataSetChanged() { grid_.LinkDataChanged(); }
void SkinGridDataLink::RecordChanged(TField*) { grid_.LinkRecordChanged(); }
void SkinGridDataLink::LayoutChanged() { grid_.LinkActiveChanged(); }
