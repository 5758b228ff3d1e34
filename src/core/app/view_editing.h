#pragma once
// The mouse and PopupMenu3's byte editing in the information view: the cell
// under the mouse names one byte of the information flash (NONMAIN on an
// MSPM0), which the hex and text dialogs and the fill items change.

namespace quorlin {

struct Context;

// The mouse in InfoViewer or BSL_Viewer. A release selects the InfoViewer cell
// (row and column as the grid counts them, header row 0) and returns whether
// PopupMenu3 opens there; a double click returns whether it opens at the last
// press.
void InfoViewerMouseDown(Context& ctx, int x, int y);
bool InfoViewerMouseUp(Context& ctx, int row, int column, bool rightButton);
bool InfoViewerDblClick(const Context& ctx);

// PopupMenu3's byte editing on the selected InfoViewer cell; each rebuilds the
// view afterwards (NONMAIN on an MSPM0, the information view otherwise).
void PopEditOBClick(Context& ctx);    // "&Edit One Byte": the hex dialog
void PopEditFSClick(Context& ctx);    // "&Fill with string": the text dialog
void FillIn0x001Click(Context& ctx);  // "Fill In 0x00"
void PopF0xFFClick(Context& ctx);     // "Fill in 0xFF"

}  // namespace quorlin
