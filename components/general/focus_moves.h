#pragma once

#include <functional>

class QObject;
class QWidget;

// Qt hands the keyboard's focus on along the Tab chain when the control holding it is disabled or
// hidden, and the chain wraps to the title bar. Inside a host that routes its focusNextPrevChild
// here, such a hand-off stays in the control's own area: the nearest control still there in its
// panel, dialog or table (the table itself for a control inside it), else nothing keeps the focus.
// Tab and the pointer still reach every control, the title bar's too. A window made active with
// nothing focused keeps nothing focused, where Qt would focus the first control of its Tab chain,
// which lies in an area kept out.
namespace FocusMoves {

// area's controls take the focus from Tab and the pointer only.
void keepOut(QWidget *area);

// area (a detail panel) holds the focus its controls hand on, as a dialog and a table do.
void keepWithin(QWidget *area);

// A hand-off (the control holding the focus is hidden or disabled) goes to the nearest control of
// its area, or nothing; otherwise (Tab) move, the host's own focusNextPrevChild, runs. Returns
// whether the focus was dealt with, as focusNextPrevChild does.
bool moveOn(QWidget *host, const std::function<bool()> &move);

// Tab (next) or Shift+Tab from the control holding the focus inside area to area's next or previous
// control, round area's own (a modal dialog's): false where the focus is not in area or area has no
// other control.
bool tabWithin(QWidget *area, bool next);

// Whether object is a control of an area kept out that does not hold the focus: the focus Qt gave
// it at an activation was taken back as it came, and a screen reader is not told of it.
bool focusTakenBack(const QObject *object);

// Watches the windows' activation and the focus they give; once a QApplication exists (moveOn
// and keepOut call it).
void install();

} // namespace FocusMoves
